#pragma once

#include "ui/skin/SkinArtSource.h"

#include <map>

namespace korvo {

// A source of pictures kept in memory, filled by whoever uses it (widget
// tests build their fixtures with it).
class SkinArtRegistry final : public SkinArtSource {
public:
    void Add(int number, const QImage& image) { images_[number] = image; }
    void Remove(int number) { images_.erase(number); }
    QImage Image(int number) const override
    {
        auto found = images_.find(number);
        return found == images_.end() ? QImage() : found->second;
    }

private:
    std::map<int, QImage> images_;
};

} // namespace korvo
