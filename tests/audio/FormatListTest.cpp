// The format list and its default, and the broadcast listener's request
// parsing.
#include "audio/FormatList.h"

#include "audio/HttpRequest.h"
#include "audio/OpenFormats.h"
#include "audio/RecordingTags.h"
#include "audio/WmaEncoding.h"
#include "settings/Preferences.h"

#include <gtest/gtest.h>
#include <tuple>

namespace korvo {
namespace {

TEST(FormatListTest, WavComesFirstThenTheCodecFormatsInTheCodecsOrderThenTheOpenFormats)
{
    CFormatList list;
    const CodecFormat* first = list.First();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("WAV Format", first->description);
    EXPECT_EQ(kFormatKindWav, first->kind);
    const CodecFormat* f = first->next;
    for (std::size_t i = 0; i < WmaCodecConfigs().size(); ++i, f = f->next) {
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(kFormatKindWma, f->kind);
        EXPECT_EQ(WmaCodecConfigs()[i], f->config);
        EXPECT_EQ(DescribeWmaConfig(f->config), f->description);
    }
    const std::vector<std::tuple<std::string, int, WmaConfig>> open = {
        {"FLAC Format (lossless)", kFormatKindFlac, {0, 44100, 2}},
        {"Ogg Opus  64 kbps, 48 kHz, stereo", kFormatKindOpus, {64000, 48000, 2}},
        {"Ogg Opus  96 kbps, 48 kHz, stereo", kFormatKindOpus, {96000, 48000, 2}},
        {"Ogg Opus 128 kbps, 48 kHz, stereo", kFormatKindOpus, {128000, 48000, 2}},
        {"MP3 128 kbps, 44 kHz, stereo CBR", kFormatKindMp3, {128000, 44100, 2}},
        {"MP3 192 kbps, 44 kHz, stereo CBR", kFormatKindMp3, {192000, 44100, 2}},
    };
    for (const auto& [description, kind, config] : open) {
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(description, f->description);
        EXPECT_EQ(kind, f->kind);
        EXPECT_EQ(config, f->config);
        f = f->next;
    }
    EXPECT_EQ(nullptr, f);
    EXPECT_EQ(first, list.First()); // built once
}

TEST(FormatListTest, TheOpenFormatsAreTheBuiltInFormatsAfterTheFirstFour)
{
    // Each built-in format the settings offer names an entry of the list.
    CFormatList list;
    for (const RecordFormat& builtIn : CPreferences::BuiltInFormats())
        EXPECT_NE(nullptr, list.Find(builtIn.description)) << builtIn.mnemonic;
    ASSERT_EQ(CPreferences::BuiltInFormats().size(), 4 + OpenFormats().size());
    for (std::size_t i = 0; i < OpenFormats().size(); ++i)
        EXPECT_EQ(CPreferences::BuiltInFormats()[4 + i].description, OpenFormats()[i].description);
    EXPECT_EQ(kFormatKindFlac, FirstOpenFormatOfKind(kFormatKindFlac)->kind);
    EXPECT_STREQ("Ogg Opus  64 kbps, 48 kHz, stereo", FirstOpenFormatOfKind(kFormatKindOpus)->description);
    EXPECT_EQ(nullptr, FirstOpenFormatOfKind(kFormatKindWma));
}

TEST(FormatListTest, HoldsTheDescriptionsTheBuiltInFormatsName)
{
    CFormatList list;
    // The bit rate is padded to three columns, hence the space before 64 and 96 but not before
    // 128.
    for (const char* d : {"WAV Format", " 64 kbps, 44 kHz, stereo CBR", " 96 kbps, 44 kHz, stereo CBR",
                          "128 kbps, 48 kHz, stereo CBR"})
        EXPECT_NE(nullptr, list.Find(d)) << d;
    const CodecFormat* f = list.Find("128 kbps, 48 kHz, stereo CBR");
    ASSERT_NE(nullptr, f);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ((WmaConfig{128000, 48000, 2}), f->config);
    bool mono = false;
    bool rate48 = false;
    // The codec formats must offer at least one mono and one 48 kHz choice, not just the names
    // looked up above.
    for (const CodecFormat* g = list.First(); g; g = g->next) {
        mono |= g->config.channels == 1;
        rate48 |= g->config.rate == 48000;
    }
    EXPECT_TRUE(mono);
    EXPECT_TRUE(rate48);
}

TEST(FormatListTest, FindMatchesDescriptionsExactly)
{
    CFormatList list;
    // In turn: an empty name, the padding space left out, other case, a trailing space, and the
    // WAV name in lower case. None may match, so a stored description has to be kept character for
    // character.
    for (const char* miss : {"", "96 kbps, 44 kHz, stereo CBR", " 96 KBPS, 44 kHz, stereo CBR",
                             " 96 kbps, 44 kHz, stereo CBR ", "wav format"})
        EXPECT_EQ(nullptr, list.Find(miss)) << '"' << miss << '"';
}

TEST(FormatListTest, DefaultIsTheFirst96kStereo44kFormatElseWav)
{
    // In the second case each entry misses the default by one property: bit rate, channels, then
    // sample rate. In the third the mono entry is passed over and two equal stereo entries follow.
    // An empty codec list still leaves the WAV entry to fall back on.
    struct Case {
        std::vector<WmaConfig> codec;
        std::string expected;
    } cases[] = {
        {WmaCodecConfigs(), " 96 kbps, 44 kHz, stereo CBR"},
        {{{128000, 44100, 2}, {96000, 44100, 1}, {96000, 48000, 2}}, "WAV Format"},
        {{{96000, 44100, 1}, {96000, 44100, 2}, {96000, 44100, 2}}, " 96 kbps, 44 kHz, stereo CBR"},
        {{}, "WAV Format"},
    };
    for (const Case& c : cases) {
        CFormatList list(c.codec);
        const CodecFormat* d = list.Default();
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(c.expected, d->description);
        EXPECT_EQ(d, list.Default());
        if (c.expected != "WAV Format") {
            // Find gives the first match, so the same pointer shows that Default did not pick the
            // later duplicate.
            EXPECT_EQ(list.Find(c.expected), d) << "the first of equal descriptions";
        }
    }
}

TEST(FormatListTest, AttributesBecomeArtistTitleAndComment)
{
    gst_init(nullptr, nullptr);
    const GstPtr<GstTagList> tags =
        AttributesToTags({{"Title", "T"}, {"Author", "Korvo"}, {"Description", "D"}, {"X", "Y"}});
    gchar* value = nullptr;
    // Each successful read returns a new string, which has to be freed before value is used again.
    ASSERT_TRUE(gst_tag_list_get_string(tags.get(), GST_TAG_ARTIST, &value));
    EXPECT_STREQ("Korvo", value);
    g_free(value);
    ASSERT_TRUE(gst_tag_list_get_string(tags.get(), GST_TAG_TITLE, &value));
    EXPECT_STREQ("T", value);
    g_free(value);
    ASSERT_TRUE(gst_tag_list_get_string(tags.get(), GST_TAG_COMMENT, &value));
    EXPECT_STREQ("D", value);
    g_free(value);
    // Four attributes went in; "X" has no tag to go to and is dropped.
    EXPECT_EQ(3, gst_tag_list_n_tags(tags.get()));
}

TEST(RecordingTagsTest, StationAndDateJoinTheWmaAttributesAndOddDatesAreLeftOut)
{
    gst_init(nullptr, nullptr);
    const GstPtr<GstTagList> tags = RecordingTags({{"Date", "2027-01-03T09:30:05"},
                                                   {"Station", "Jazz (101.1 FM)"},
                                                   {"Title", "T"},
                                                   {"Author", ""},
                                                   {"X", "Y"}});
    auto text = [&](const char* tag) {
        gchar* value = nullptr;
        std::string out = gst_tag_list_get_string(tags.get(), tag, &value) && value ? value : "";
        g_free(value);
        return out;
    };
    EXPECT_EQ("T", text(GST_TAG_TITLE));
    EXPECT_EQ("", text(GST_TAG_ARTIST)) << "an empty value is not written";
    EXPECT_EQ("STATION=Jazz (101.1 FM)", text(GST_TAG_EXTENDED_COMMENT));
    EXPECT_EQ("Jazz (101.1 FM)", text(GST_TAG_ORGANIZATION));
    GstDateTime* when = nullptr;
    ASSERT_TRUE(gst_tag_list_get_date_time(tags.get(), GST_TAG_DATE_TIME, &when));
    EXPECT_EQ(2027, gst_date_time_get_year(when));
    EXPECT_EQ(3, gst_date_time_get_day(when));
    EXPECT_EQ(9, gst_date_time_get_hour(when));
    EXPECT_EQ(5, gst_date_time_get_second(when));
    gst_date_time_unref(when);
    EXPECT_EQ(4, gst_tag_list_n_tags(tags.get()));

    for (const char* odd : {"", "yesterday", "2027-13-03T09:30:00", "2027-01-03", "2027-01-03T25:00:00",
                            "2027-01-03T09:30:00Z"}) {
        const GstPtr<GstTagList> none = RecordingTags({{"Date", odd}});
        EXPECT_EQ(0, gst_tag_list_n_tags(none.get())) << '"' << odd << '"';
    }
}

TEST(HttpRequestTest, ParsesRequestHeadsAndChoosesTheAnswer)
{
    using S = HttpRequest::State;
    // Bare line feeds, a query and an absolute URL are accepted. DELETE /x answers 405 and not
    // 404, so the method is judged before the path. A head without its blank line is incomplete,
    // but one that has outgrown kMaxRequestHead is malformed, which bounds how much a caller would
    // buffer. The binary case gives its length because it holds zero bytes, which would otherwise
    // end the string early.
    struct Case {
        std::string text;
        S state;
        int status; // when complete
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", S::Complete, 200},
        {"GET / HTTP/1.0\r\n\r\n", S::Complete, 200},
        {"GET /?t=1 HTTP/1.1\r\nUser-Agent: a b\r\n\r\n", S::Complete, 200},
        {"GET http://radio:1403/ HTTP/1.1\r\n\r\n", S::Complete, 200},
        {"HEAD / HTTP/1.1\r\n\r\n", S::Complete, 200},
        {"GET / HTTP/1.1\n\n", S::Complete, 200},
        {"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", S::Complete, 405},
        {"DELETE /x HTTP/1.1\r\n\r\n", S::Complete, 405},
        {"GET /stream.wma HTTP/1.1\r\n\r\n", S::Complete, 404},
        {"GET / HTTP/1.1\r\nHost: x\r\n", S::Incomplete, 0},
        {"GET / HT", S::Incomplete, 0},
        {"", S::Incomplete, 0},
        {"GET /\r\n\r\n", S::Malformed, 0},
        {"GET / HTTP/2.0\r\n\r\n", S::Malformed, 0},
        {"GET  / HTTP/1.1\r\n\r\n", S::Malformed, 0},
        {"G(T / HTTP/1.1\r\n\r\n", S::Malformed, 0},
        {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", S::Malformed, 0},
        {"GET x HTTP/1.1\r\n\r\n", S::Malformed, 0},
        {std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), S::Malformed, 0},
        {"GET / HTTP/1.1\r\nX: " + std::string(kMaxRequestHead, 'a'), S::Malformed, 0},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters because the oversized case would flood the failure output.
        SCOPED_TRACE(c.text.substr(0, 40));
        HttpRequest r = ParseHttpRequest(c.text);
        EXPECT_EQ(c.state, r.state);
        if (r.state == S::Complete) {
            EXPECT_EQ(c.status, BroadcastStatusFor(r));
            // The head length includes the closing blank line, and these requests carry nothing
            // after it.
            EXPECT_EQ(c.text.size(), r.headLength);
        }
    }
}

TEST(HttpRequestTest, ResponsesCarryStatusTypeAndLength)
{
    // Searching backwards from position 0 can match only there, so this is a "starts with" test.
    EXPECT_EQ(0u, HttpResponseHead(200).rfind("HTTP/1.1 200 OK\r\n", 0));
    EXPECT_NE(std::string::npos, HttpResponseHead(200).find("Content-Type: audio/x-ms-wma\r\n"));
    const std::string e = HttpErrorResponse(405);
    EXPECT_EQ(0u, e.rfind("HTTP/1.1 405 Method Not Allowed\r\n", 0));
    EXPECT_NE(std::string::npos, e.find("Allow: GET, HEAD\r\n"));
    // The body starts after the four characters of the blank line. If that is found at 76 in a
    // response of 100 bytes, the body starts at 80 and the header must say 20.
    const auto body = e.find("\r\n\r\n") + 4;
    EXPECT_NE(std::string::npos, e.find("Content-Length: " + std::to_string(e.size() - body) + "\r\n"));
}

} // namespace
} // namespace korvo
