#pragma once

#include "ui/skin/SkinArtSource.h"

#include <map>
#include <utility>

namespace korvo {

// A source of pictures kept in memory, filled by whoever uses it (widget
// tests build their fixtures with it).
class SkinArtRegistry final : public SkinArtSource {
public:
    void Add(int number, const QImage& image) { images_[number] = image; }
    void AddSharp(int number, const QImage& image, int scale = 2) { sharp_[{number, scale}] = image; }
    void Remove(int number)
    {
        images_.erase(number);
        sharp_.erase({number, 2});
        sharp_.erase({number, 3});
    }
    QImage Image(int number) const override { return Find(images_, number); }
    QImage SharpImage(int number, int scale) const override { return Find(sharp_, std::pair{number, scale}); }

private:
    template <typename Key> static QImage Find(const std::map<Key, QImage>& images, const Key& key)
    {
        auto found = images.find(key);
        return found == images.end() ? QImage() : found->second;
    }

    std::map<int, QImage> images_;
    std::map<std::pair<int, int>, QImage> sharp_; // by number and scale
};

} // namespace korvo
