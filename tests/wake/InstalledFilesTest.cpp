// The files installed for D-Bus, systemd and polkit must name what the
// helper and its client use, and must give the helper nothing more.
#include "tests/support/TempDir.h"
#include "wake/WakeHelperNames.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace korvo::wake {
namespace {

// Points into the source tree, so the tests read the templates before the build fills them in;
// that is why a placeholder such as @KORVO_WAKE_HELPER@ is the expected value below. The trailing
// slash lets a file name be appended directly.
const std::string kRes = KORVO_SOURCE_DIR "/res/wake/";

// The key=value lines of a desktop-style file, every value of each key.
std::multimap<std::string, std::string> KeyValues(const std::string& path)
{
    // A multimap keeps a repeated key visible to count(). Section lines carry no '=' and are
    // dropped, so the keys of all sections land in one container.
    std::multimap<std::string, std::string> values;
    std::istringstream in(test::ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        // Splits at the first '=', so "Environment=A=b" gives the value "A=b". Nothing is trimmed.
        const auto equals = line.find('=');
        if (!line.empty() && line[0] != '#' && equals != std::string::npos)
            values.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return values;
}

TEST(InstalledFiles, ActivationAndUnitStartTheHelperAsRootWithoutArguments)
{
    // The test-only options (another alarm file, another idle time) must
    // never reach the installed helper.
    const auto activation = KeyValues(kRes + "org.korvo.WakeHelper1.service.in");
    // The count comes first because find() returns just one of several equal keys and would hide a
    // second Exec line.
    EXPECT_EQ(activation.count("Exec"), 1u);
    EXPECT_EQ(activation.find("Exec")->second, "@KORVO_WAKE_HELPER@");
    EXPECT_EQ(activation.find("Name")->second, kHelperService);
    EXPECT_EQ(activation.find("User")->second, "root");
    EXPECT_EQ(activation.find("SystemdService")->second, "korvo-wake-helper.service");

    const auto unit = KeyValues(kRes + "korvo-wake-helper.service.in");
    // The whole value is compared below, so an argument added after the placeholder fails the
    // test.
    EXPECT_EQ(unit.count("ExecStart"), 1u);
    EXPECT_EQ(unit.find("ExecStart")->second, "@KORVO_WAKE_HELPER@");
    EXPECT_EQ(unit.find("BusName")->second, kHelperService);
    // An Environment line would be another way to hand the helper settings.
    EXPECT_EQ(unit.find("Environment"), unit.end());
}

TEST(InstalledFiles, PolkitAllowsTheActionToTheActiveLocalSessionOnly)
{
    QFile file(QString::fromStdString(kRes + "org.korvo.WakeHelper1.policy"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::vector<std::string> actions;
    std::map<std::string, std::string> defaults;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // readElementText() moves the reader on to the closing tag, so the loop goes on with the
        // next element. The allow_ values of all actions share one map, which is unambiguous
        // because exactly one action is expected.
        if (name == QStringLiteral("action"))
            actions.push_back(xml.attributes().value(QStringLiteral("id")).toString().toStdString());
        else if (name.startsWith(QStringLiteral("allow_")))
            defaults[name.toStdString()] = xml.readElementText().toStdString();
    }
    // atEnd() is also true after a parse error, so without this check a broken file would look
    // like a short one.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(actions, std::vector<std::string>{kSetAlarmAction});
    const std::map<std::string, std::string> expected{
        {"allow_any", "no"}, {"allow_inactive", "no"}, {"allow_active", "yes"}};
    // Comparing whole maps catches a missing or an additional allow_ element too.
    EXPECT_EQ(defaults, expected);
}

TEST(InstalledFiles, BusPolicyLetsOnlyRootOwnTheNameAndAnyoneCallIt)
{
    QFile file(QString::fromStdString(kRes + "org.korvo.WakeHelper1.conf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::string policy;
    // An allow element with own="x" inside a policy for user="root" becomes "user=root: allow
    // own=x".
    std::vector<std::string> rules; // "<policy>: <allow|deny> <attributes>"
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QStringLiteral("busconfig"))
            continue;
        if (xml.name() == QStringLiteral("policy")) {
            // The text holds for the rules that follow, until the next policy element replaces it.
            policy.clear();
            for (const QXmlStreamAttribute& a : attributes)
                policy += a.name().toString().toStdString() + "=" + a.value().toString().toStdString();
            continue;
        }
        // Every element other than busconfig and policy ends up here, so an unexpected one breaks
        // the comparison.
        std::string rule = policy + ": " + xml.name().toString().toStdString();
        // Attributes come in file order, so swapping two of them in the file changes the string.
        for (const QXmlStreamAttribute& a : attributes) {
            rule += " ";
            rule += a.name().toString().toStdString() + "=" + a.value().toString().toStdString();
        }
        rules.push_back(rule);
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const std::string helper = kHelperService;
    const std::vector<std::string> expected{
        "user=root: allow own=" + helper,
        "context=default: allow send_destination=" + helper + " send_interface=" + kHelperInterface,
        "context=default: allow send_destination=" + helper +
            " send_interface=org.freedesktop.DBus.Introspectable",
        "context=default: allow send_destination=" + helper + " send_interface=org.freedesktop.DBus.Peer",
    };
    EXPECT_EQ(rules, expected);
}

} // namespace
} // namespace korvo::wake
