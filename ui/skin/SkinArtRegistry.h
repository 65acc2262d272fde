#pragma once

#include "ui/skin/SkinArtSource.h"

#include <map>

namespace korvo {

// A source of pictures kept in memory, filled by whoever uses it (widget
// tests build their fixtures with it).
class SkinArtRegistry final : public SkinArtSource {
public:
    void Add(int number, const QImage& image) { images_[number] = image; }
    void AddSharp(int number, const QImage& image) { sharp_[number] = image; }
    void Remove(int number)
    {
        images_.erase(number);
        sharp_.erase(number);
    }
    QImage Image(int number) const override { return Find(images_, number); }
    QImage SharpImage(int number) const override { return Find(sharp_, number); }

private:
    static QImage Find(const std::map<int, QImage>& images, int number)
    {
        auto found = images.find(number);
        return found == images.end() ? QImage() : found->second;
    }

    std::map<int, QImage> images_;
    std::map<int, QImage> sharp_;
};

} // namespace korvo
