// What the broadcast port serves for a request: players that ask for "/"
// (with the request heads real players send) keep the WMA stream, browsers
// get the page; and the status the page reads is inert JSON whatever the
// station's name holds.
#include "audio/BroadcastRoute.h"

#include "audio/HttpRequest.h"
#include "audio/ListeningPage.h"

#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// Checks two pure steps without opening a socket: choosing a route from a request head, and
// turning a status into text. The route cases go through this helper, which parses the raw head
// and hands the result to the route choice, so a change in the parser can fail them as well. The
// status cases call the JSON and event builders directly. Nothing is shared between the tests, so
// their order does not matter.
BroadcastRoute RouteOf(const std::string& head)
{
    const HttpRequest request = ParseHttpRequest(head);
    // Must stay an EXPECT: the ASSERT macros return without a value, which a function returning a
    // route cannot do. A head that lacks its closing blank line is reported here with its text and
    // still goes on to the route choice.
    EXPECT_EQ(HttpRequest::State::Complete, request.state) << head;
    return BroadcastRouteFor(request);
}

TEST(BroadcastRouteTest, PlayersGetTheStreamAndBrowsersThePage)
{
    struct Case {
        const char* client;
        std::string head;
        BroadcastRoute route;
    } cases[] = {
        {"ffmpeg/ffplay",
         "GET / HTTP/1.1\r\nUser-Agent: Lavf/59.27.100\r\nAccept: */*\r\nRange: bytes=0-\r\n"
         "Connection: close\r\nHost: 127.0.0.1:1403\r\nIcy-MetaData: 1\r\n\r\n",
         BroadcastRoute::WmaStream},
        {"mpv",
         "GET / HTTP/1.1\r\nUser-Agent: libmpv\r\nAccept: */*\r\nRange: bytes=0-\r\nConnection: close\r\n"
         "Host: radio:1403\r\nIcy-MetaData: 1\r\n\r\n",
         BroadcastRoute::WmaStream},
        {"VLC",
         "GET / HTTP/1.1\r\nHost: radio:1403\r\nAccept: */*\r\nAccept-Language: en_US\r\n"
         "User-Agent: VLC/3.0.18 LibVLC/3.0.18\r\nRange: bytes=0-\r\n\r\n",
         BroadcastRoute::WmaStream},
        {"GStreamer",
         "GET / HTTP/1.1\r\nHost: radio:1403\r\nUser-Agent: GStreamer souphttpsrc 1.22.0 \r\n"
         "Connection: Keep-Alive\r\nicy-metadata: 1\r\nAccept-Encoding: identity\r\n\r\n",
         BroadcastRoute::WmaStream},
        {"Windows Media Player",
         "GET / HTTP/1.0\r\nAccept: */*\r\nUser-Agent: NSPlayer/12.00.19041.1\r\n\r\n",
         BroadcastRoute::WmaStream},
        {"Chromium",
         "GET / HTTP/1.1\r\nHost: radio:1403\r\nUpgrade-Insecure-Requests: 1\r\n"
         "User-Agent: Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0.0.0 Safari/537.36\r\n"
         "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,"
         "*/*;q=0.8\r\n\r\n",
         BroadcastRoute::Page},
        {"Firefox",
         "GET / HTTP/1.1\r\nHost: radio\r\nUser-Agent: Mozilla/5.0 Firefox/115.0\r\n"
         "accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n\r\n",
         BroadcastRoute::Page},
        {"HTML refused", "GET / HTTP/1.1\r\nAccept: text/html;q=0, */*\r\n\r\n", BroadcastRoute::WmaStream},
        {"Chromium's <audio>", "GET /live.opus HTTP/1.1\r\nAccept: */*\r\nRange: bytes=0-\r\n\r\n",
         BroadcastRoute::OpusStream},
        {"MP3 fallback", "GET /live.mp3?t=1 HTTP/1.1\r\n\r\n", BroadcastRoute::Mp3Stream},
        {"page style", "GET /listen.css HTTP/1.1\r\n\r\n", BroadcastRoute::PageStyle},
        {"page script", "GET /listen.js HTTP/1.1\r\n\r\n", BroadcastRoute::PageScript},
        {"status", "HEAD /status.json HTTP/1.1\r\n\r\n", BroadcastRoute::Status},
        {"events", "GET /events HTTP/1.1\r\nAccept: text/event-stream\r\n\r\n", BroadcastRoute::Events},
        {"unknown path", "GET /live.ogg HTTP/1.1\r\n\r\n", BroadcastRoute::NotFound},
        {"path of a file", "GET /../Preferences.ini HTTP/1.1\r\n\r\n", BroadcastRoute::NotFound},
        {"writing", "POST /status.json HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
         BroadcastRoute::MethodNotAllowed},
        {"options", "OPTIONS /events HTTP/1.1\r\n\r\n", BroadcastRoute::MethodNotAllowed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.route, RouteOf(c.head)) << c.client;
}

TEST(BroadcastRouteTest, StatusJsonEscapesWhatCouldEndTheTextOrAnElement)
{
    struct Case {
        std::string station;
        std::string json;
    } cases[] = {
        {"Radio 1", R"({"station":"Radio 1","frequency":"","recording":""})"},
        {"a\"b\\c", R"({"station":"a\"b\\c","frequency":"","recording":""})"},
        {"</script><img src=x>",
         R"({"station":"\u003c/script\u003e\u003cimg src=x\u003e","frequency":"","recording":""})"},
        {"line\nbreak\r\t", R"({"station":"line\u000abreak\u000d\u0009","frequency":"","recording":""})"},
        {"Caf\xc3\xa9 \xe2\x82\xac",
         "{\"station\":\"Caf\xc3\xa9 \xe2\x82\xac\",\"frequency\":\"\",\"recording\":\"\"}"},
        {"bad \xff\xc3", R"({"station":"bad \ufffd\ufffd","frequency":"","recording":""})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.json, StatusJson({c.station, "", ""})) << c.station;
    // The blank line is what ends a server-sent event, and the data has to stay on one line, which
    // the escaping of line breaks ensures. Three different values also show that no field is
    // swapped with another.
    EXPECT_EQ(
        "event: status\ndata: {\"station\":\"FM\",\"frequency\":\"98.10 MHz\",\"recording\":\"News\"}\n\n",
        StatusEvent({"FM", "98.10 MHz", "News"}));
}

} // namespace
} // namespace korvo::test
