// The privileged wake helper on a system-like bus: started by the bus on
// demand, asking a stand-in polkit, writing a file in place of the RTC node.
#include "tests/wake/SystemLikeBus.h"
#include "wake/WakeHelperNames.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QSignalSpy>
#include <cstdint>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>

namespace korvo::test {
namespace {

std::int64_t Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

constexpr std::int64_t kDay = 24 * 60 * 60;
// The helper writes a number and a newline, so this text can't be mistaken for an alarm it wrote,
// nor for the "0\n" of a cleared one.
const std::string kUntouched = "untouched\n";

class WakeHelperTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. The local QFile closes when the
    // method returns, which flushes the text to disk before a test calls the helper.
    void SetUp() override
    {
        ASSERT_TRUE(bus_.Ready());
        // Something already there, to see that a refused call changes nothing.
        QFile file(bus_.AlarmFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(kUntouched));
    }

    SystemLikeBus bus_;
};

TEST_F(WakeHelperTest, AuthorisedCallerSetsAndClearsTheAlarm)
{
    ASSERT_TRUE(bus_.StartPolkit(true));
    // An hour ahead leaves ample room for the time it takes the bus to start the helper, which
    // would find a time only just ahead already past.
    const std::int64_t alarm = Now() + 3600;
    const QDBusMessage set = bus_.CallHelper({QVariant::fromValue(qint64{alarm})});
    ASSERT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
    EXPECT_EQ(bus_.AlarmText(), std::to_string(alarm) + "\n");

    // A second alarm replaces the first (the RTC needs the old one cleared).
    const std::int64_t later = Now() + 30 * kDay;
    // Thirty days is one day inside the 31 day limit, so this call also shows that a far but
    // permitted time gets through.
    ASSERT_EQ(bus_.CallHelper({QVariant::fromValue(qint64{later})}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(bus_.AlarmText(), std::to_string(later) + "\n");

    ASSERT_EQ(bus_.CallHelper({QVariant::fromValue(qint64{0})}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(bus_.AlarmText(), "0\n");
}

TEST_F(WakeHelperTest, CallerPolkitRefusesChangesNothing)
{
    ASSERT_TRUE(bus_.StartPolkit(false));
    // Zero is tried as well as a real time, because clearing an alarm needs the same permission as
    // setting one.
    for (const std::int64_t alarm : {Now() + 3600, std::int64_t{0}}) {
        const QDBusMessage reply = bus_.CallHelper({QVariant::fromValue(qint64{alarm})});
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName().toStdString(), wake::kErrorNotAuthorized);
    }
    EXPECT_EQ(bus_.AlarmText(), kUntouched);
}

TEST_F(WakeHelperTest, WithoutPolkitNothingIsAllowed)
{
    const QDBusMessage reply = bus_.CallHelper({QVariant::fromValue(qint64{Now() + 3600})});
    EXPECT_EQ(reply.errorName().toStdString(), wake::kErrorNotAuthorized);
    EXPECT_EQ(bus_.AlarmText(), kUntouched);
}

TEST_F(WakeHelperTest, BadTimesAndGarbageAreRefusedEvenWhenAuthorised)
{
    ASSERT_TRUE(bus_.StartPolkit(true));
    // The clock moves on while the cases run. Past times stay past, but a time just over the limit
    // would slip inside it: now + 31 days + 1 is acceptable one second later. The far case
    // therefore has an hour to spare.
    const std::int64_t now = Now();
    struct Case {
        const char* what;
        QVariantList arguments;
        const char* error; // nullptr: any error
    };
    // The last four cases use times that are not the point of the test: what is wrong there is the
    // type or the number of arguments, so the refusal may come before the helper's own time check.
    // The smallest time is there because a plain alarm - now would overflow on it.
    const Case cases[] = {
        {"an hour ago", {QVariant::fromValue(qint64{now - 3600})}, wake::kErrorInvalidTime},
        {"a second ago", {QVariant::fromValue(qint64{now - 1})}, wake::kErrorInvalidTime},
        {"negative", {QVariant::fromValue(qint64{-5})}, wake::kErrorInvalidTime},
        {"31 days and an hour ahead",
         {QVariant::fromValue(qint64{now + 31 * kDay + 3600})},
         wake::kErrorInvalidTime},
        {"the largest time",
         {QVariant::fromValue(std::numeric_limits<qint64>::max())},
         wake::kErrorInvalidTime},
        {"the smallest time",
         {QVariant::fromValue(std::numeric_limits<qint64>::min())},
         wake::kErrorInvalidTime},
        {"text", {QStringLiteral("1999999999")}, nullptr},
        {"unsigned", {QVariant::fromValue(quint64(now + 3600))}, nullptr},
        {"two times",
         {QVariant::fromValue(qint64{now + 3600}), QVariant::fromValue(qint64{now + 7200})},
         nullptr},
        {"nothing", {}, nullptr},
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = bus_.CallHelper(c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.what;
        if (c.error) {
            EXPECT_EQ(reply.errorName().toStdString(), c.error) << c.what;
        }
    }
    // One look after the loop is enough, since nothing puts the text back between calls: a write
    // by one of the cases would still show here.
    EXPECT_EQ(bus_.AlarmText(), kUntouched);
}

TEST(WakeHelperIdle, EndsWhenIdleAndStartsAgainOnTheNextCall)
{
    SystemLikeBus bus(/*helperIdleMs=*/50);
    ASSERT_TRUE(bus.Ready());
    ASSERT_TRUE(bus.StartPolkit(true));
    const QString name = QString::fromLatin1(wake::kHelperService);
    QDBusConnection connection = bus.Bus();
    // The watcher has to exist before the first call. With an idle time of 50 ms the helper could
    // otherwise leave the bus before anyone listens, and the test would wait for a signal already
    // gone.
    QDBusServiceWatcher watcher(name, connection, QDBusServiceWatcher::WatchForUnregistration);
    QSignalSpy gone(&watcher, &QDBusServiceWatcher::serviceUnregistered);

    const std::int64_t first = Now() + 3600;
    ASSERT_EQ(bus.CallHelper({QVariant::fromValue(qint64{first})}).type(), QDBusMessage::ReplyMessage);
    // The signal may have been recorded before this line, and wait() only counts new ones, so the
    // spy is looked at first.
    ASSERT_TRUE(!gone.isEmpty() || gone.wait(60000)) << "the helper did not end when idle";
    // With the name free again, the next call can succeed only if the bus starts a new helper.
    EXPECT_FALSE(connection.interface()->isServiceRegistered(name).value());

    const std::int64_t second = Now() + 7200;
    ASSERT_EQ(bus.CallHelper({QVariant::fromValue(qint64{second})}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(bus.AlarmText(), std::to_string(second) + "\n");
}

} // namespace
} // namespace korvo::test
