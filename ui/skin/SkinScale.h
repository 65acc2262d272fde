#pragma once

#include "ui/skin/TemplateMetrics.h"

#include <QSize>

namespace korvo {

class CSkinnedWindow;

// The multipliers that stretch a skinned window for the large look (both
// 1.0 in the normal look). A window's size, and the size of each control that
// grows with it, is its picture's size times these, each product truncated
// toward zero.
struct SkinScale {
    float x = 1.0f;
    float y = 1.0f;

    QSize Apply(QSize size) const { return ScaleSize(size, x, y); }
    bool operator==(const SkinScale&) const = default;
};

// A control sized from its art. The scale belongs to the window: only
// CSkinnedWindow::GrowWithWindow sets it, and the control resizes at once,
// so it does not matter whether its art was loaded before or after. A control
// the window does not grow keeps 1.0 and takes the size of its art (the
// round buttons, whose large look has art of its own).
class SkinScaled {
public:
    const SkinScale& Scale() const { return scale_; }

protected:
    SkinScaled() = default;
    ~SkinScaled() = default;
    SkinScaled(const SkinScaled&) = delete;
    SkinScaled& operator=(const SkinScaled&) = delete;

    // Resizes the control to its art's size times Scale(); nothing while it
    // has no art.
    virtual void ResizeToArt() = 0;

private:
    friend class CSkinnedWindow;
    void SetScale(const SkinScale& scale)
    {
        scale_ = scale;
        ResizeToArt();
    }

    SkinScale scale_;
};

} // namespace korvo
