/*
 * Builds the list of writable formats on first use and answers lookups on it by description. First
 * triggers the build, and Find and Default go through First, so callers need no set-up call.
 * Entries are chained by raw `next` pointers while the vector owns them.
 */
#include "audio/FormatList.h"

#include "audio/OpenFormats.h"
#include "audio/WmaEncoding.h"

namespace korvo {

CFormatList::CFormatList() : CFormatList(WmaCodecConfigs()) {}

CFormatList::CFormatList(std::vector<WmaConfig> codecConfigs) : codecConfigs_(std::move(codecConfigs)) {}

void CFormatList::Build()
{
    auto append = [this](std::string description, int kind, WmaConfig config) {
        auto entry = std::make_unique<CodecFormat>();
        entry->description = std::move(description);
        entry->kind = kind;
        entry->config = config;
        // Each entry has its own allocation, so these pointers, and those handed to callers, stay
        // valid when the vector grows.
        if (!entries_.empty())
            entries_.back()->next = entry.get();
        entries_.push_back(std::move(entry));
    };
    append("WAV Format", kFormatKindWav, {});
    for (const WmaConfig& config : codecConfigs_)
        append(DescribeWmaConfig(config), kFormatKindWma, config);
    // After every entry an earlier version offered, so lists keep their order.
    for (const OpenFormat& open : OpenFormats())
        append(open.description, open.kind, open.config);
}

CodecFormat* CFormatList::First()
{
    // Build appends the WAV entry unconditionally, so front() has something to return.
    if (entries_.empty())
        Build();
    return entries_.front().get();
}

CodecFormat* CFormatList::Find(const std::string& description)
{
    for (CodecFormat* f = First(); f; f = f->next) {
        if (f->description == description)
            return f;
    }
    return nullptr;
}

CodecFormat* CFormatList::Default()
{
    if (default_)
        return default_;
    auto foundAfterStart = [](const std::string& text, const char* part) {
        auto at = text.find(part);
        // A match at position 0 does not count, and only the first occurrence is looked at.
        return at != std::string::npos && at > 0;
    };
    for (CodecFormat* f = First(); f && !default_; f = f->next) {
        const std::string& d = f->description;
        if (foundAfterStart(d, "96 kbps") && foundAfterStart(d, "44 kHz") && foundAfterStart(d, "stereo"))
            default_ = f;
    }
    if (!default_)
        default_ = First();
    return default_;
}

} // namespace korvo
