/*
 * Stores, finds and deletes named passwords through blocking D-Bus requests. Connect opens a
 * private bus connection and a transfer session on it, and the object holds both until its
 * destructor ends them. Find and Remove share one search that also unlocks the matches, while
 * Store works on the default collection. Requests go through Call, and Answered must accept a
 * reply before its arguments are read. A step the service would answer with a prompt counts as
 * failed.
 */
#include "settings/SecretService.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QMap>
#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo::secretservice {

// What the service hands over and takes: (session, parameters, value, content type).
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The order of the fields is the wire format, an object path, two byte arrays and a string. The
// reading operator below must take them in the same order.
QDBusArgument& operator<<(QDBusArgument& out, const Secret& secret)
{
    out.beginStructure();
    out << secret.session << secret.parameters << secret.value << secret.contentType;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Secret& secret)
{
    in.beginStructure();
    in >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    in.endStructure();
    return in;
}

} // namespace korvo::secretservice

// The macro specializes a Qt template, so it stands outside the korvo namespaces, and it must come
// before the first QVariant made from a Secret.
Q_DECLARE_METATYPE(korvo::secretservice::Secret)

namespace korvo {
namespace {

using secretservice::Secret;
using Attributes = QMap<QString, QString>;
using Paths = QList<QDBusObjectPath>;

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kSessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
// The path "/" means "no object". It is compared with prompts, and in Store also with the
// collection and the item.
const QString kNoPrompt = QStringLiteral("/");
// Korvo's items carry this schema name, as libsecret's clients mark theirs.
const QString kSchema = QStringLiteral("com.belmarc.Korvo.Password");
// A service being started by the bus may take a few seconds; one that does
// not answer in this time is taken as absent.
constexpr int kCallTimeoutMs = 10000;

void RegisterTypes()
{
    // The initializer of a local static runs once, even with several threads. Connect calls this
    // before its first request, because Qt cannot marshal Secret or Attributes until they are
    // registered.
    static const bool registered = [] {
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<Attributes>();
        return true;
    }();
    (void)registered;
}

std::optional<QString> SessionBusAddress()
{
    // A variable that is set but empty is treated like a missing one.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return QString::fromLocal8Bit(address);
    // Without the variable the bus of the user's session sits at a known place.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info {};
        // An ordinary file left at that path is not taken for a bus.
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            return QStringLiteral("unix:path=") + QString::fromStdString(socket);
    }
    return std::nullopt; // no bus is ever started on Korvo's behalf
}

QString NewConnectionName()
{
    // Qt hands out the same connection for the same name, so each Connect needs a new one. In
    // process 4242 the first is "korvo-secrets-4242-1" and the next ends in 2. The counter is
    // atomic so that two threads cannot draw the same number.
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("korvo-secrets-%1-%2").arg(::getpid()).arg(++counter);
}

QDBusMessage Call(const QString& connection, const QString& path, const QString& interface,
                  const QString& method, const QList<QVariant>& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    // Block waits without running an event loop, so the calling thread handles no events for up to
    // kCallTimeoutMs. Errors and timeouts come back as an error message, which Answered rejects.
    return QDBusConnection(connection).call(message, QDBus::Block, kCallTimeoutMs);
}

bool Answered(const QDBusMessage& reply, int arguments)
{
    // The count protects the at() calls that follow in the callers. It checks only how many
    // arguments there are, not their types.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() >= arguments;
}

Attributes ItemAttributes(const std::string& name)
{
    // Searching and creating both use this map. If they differed, Find would miss what Store
    // wrote, and changing either attribute would leave existing items unfound.
    return {{QStringLiteral("xdg:schema"), kSchema}, {QStringLiteral("name"), QString::fromStdString(name)}};
}

// Unlocks what needs no prompt; false when something stays locked.
bool UnlockWithoutPrompt(const QString& connection, const Paths& locked)
{
    if (locked.isEmpty())
        return true;
    const QDBusMessage reply = Call(connection, kServicePath, kServiceInterface, QStringLiteral("Unlock"),
                                    {QVariant::fromValue(locked)});
    if (!Answered(reply, 2))
        return false;
    const auto unlocked = qdbus_cast<Paths>(reply.arguments().at(0));
    const auto prompt = qdbus_cast<QDBusObjectPath>(reply.arguments().at(1));
    // Both conditions are needed, since a service may unlock part of the list and return a prompt
    // for the rest. With two locked paths and one unlocked, the sizes differ and the answer is
    // false.
    return prompt.path() == kNoPrompt && unlocked.size() == locked.size();
}

// Korvo's items of that name, unlocked; none when the search failed.
std::optional<Paths> SearchUnlocked(const QString& connection, const std::string& name)
{
    const QDBusMessage reply =
        Call(connection, kServicePath, kServiceInterface, QStringLiteral("SearchItems"),
             {QVariant::fromValue(ItemAttributes(name))});
    if (!Answered(reply, 2))
        return std::nullopt;
    // The reply lists the matches that are already unlocked first and the locked ones second.
    auto unlocked = qdbus_cast<Paths>(reply.arguments().at(0));
    const auto locked = qdbus_cast<Paths>(reply.arguments().at(1));
    if (!UnlockWithoutPrompt(connection, locked))
        return std::nullopt;
    // By now the locked ones are open too. They go to the end, so Find, which takes the first
    // item, prefers one that was open from the start.
    unlocked += locked;
    return unlocked;
}

bool CollectionIsLocked(const QString& connection, const QString& collection)
{
    const QDBusMessage reply = Call(connection, collection, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {kCollectionInterface, QStringLiteral("Locked")});
    // When the property cannot be read, the collection is taken as locked, so Store asks for an
    // unlock before it creates anything.
    if (!Answered(reply, 1))
        return true;
    // Properties.Get wraps its result in a variant, so the boolean is unpacked in two steps.
    return qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toBool();
}

} // namespace

std::optional<CSecretService> CSecretService::Connect()
{
    const auto address = SessionBusAddress();
    if (!address)
        return std::nullopt;
    RegisterTypes();
    const QString name = NewConnectionName();
    if (!QDBusConnection::connectToBus(*address, name).isConnected()) {
        // The name is released after a failed attempt as well, so that Qt keeps no entry for it.
        QDBusConnection::disconnectFromBus(name);
        return std::nullopt;
    }
    // The "plain" transfer: the secret crosses the user's own session bus,
    // which only the user's processes can reach.
    const QDBusMessage reply = Call(name, kServicePath, kServiceInterface, QStringLiteral("OpenSession"),
                                    {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (!Answered(reply, 2)) {
        QDBusConnection::disconnectFromBus(name);
        return std::nullopt;
    }
    // Argument 0 is the output of the key negotiation, which the plain transfer does not use. The
    // session path is argument 1.
    const auto session = qdbus_cast<QDBusObjectPath>(reply.arguments().at(1));
    return CSecretService(name.toStdString(), session.path().toStdString());
}

CSecretService::CSecretService(std::string connection, std::string session)
    : connection_(std::move(connection)), session_(std::move(session))
{
}

CSecretService::CSecretService(CSecretService&& other) noexcept
    : connection_(std::move(other.connection_)), session_(std::move(other.session_))
{
    // A moved-from string has unspecified content. Clearing both makes the destructor of the
    // source return early, so the session is closed once, by the new owner.
    other.connection_.clear();
    other.session_.clear();
}

CSecretService::~CSecretService()
{
    if (connection_.empty())
        return;
    const QString connection = QString::fromStdString(connection_);
    // Close travels over this same connection, so it must precede the disconnect. Its reply is
    // ignored, as nothing is left to do if it fails.
    if (!session_.empty())
        Call(connection, QString::fromStdString(session_), kSessionInterface, QStringLiteral("Close"));
    QDBusConnection::disconnectFromBus(connection);
}

CSecretService::Lookup CSecretService::Find(const std::string& name) const
{
    const QString connection = QString::fromStdString(connection_);
    const auto items = SearchUnlocked(connection, name);
    // An empty Lookup carries the default outcome, Failed. That keeps a search that did not work
    // apart from one that found nothing, which is Absent.
    if (!items)
        return {};
    if (items->isEmpty())
        return {Outcome::Absent, {}};
    const QDBusMessage reply =
        Call(connection, items->first().path(), kItemInterface, QStringLiteral("GetSecret"),
             {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(session_)))});
    if (!Answered(reply, 1))
        return {};
    auto secret = qdbus_cast<Secret>(reply.arguments().at(0));
    Lookup found{Outcome::Done, secret.value.toStdString()};
    // The result owns a copy of the bytes, so overwriting this buffer does not change it.
    secret.value.fill('\0');
    return found;
}

bool CSecretService::Store(const std::string& name, const std::string& label, const std::string& secret) const
{
    const QString connection = QString::fromStdString(connection_);
    const QDBusMessage alias = Call(connection, kServicePath, kServiceInterface, QStringLiteral("ReadAlias"),
                                    {QStringLiteral("default")});
    if (!Answered(alias, 1))
        return false;
    const QString collection = qdbus_cast<QDBusObjectPath>(alias.arguments().at(0)).path();
    // Without a default collection, making one would ask the user: the caller keeps its file.
    if (collection.isEmpty() || collection == kNoPrompt)
        return false;
    // Unlock is requested only for a locked collection, and it has to succeed before CreateItem is
    // tried.
    if (CollectionIsLocked(connection, collection) &&
        !UnlockWithoutPrompt(connection, {QDBusObjectPath(collection)}))
        return false;

    QVariantMap properties;
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"), QString::fromStdString(label));
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
                      QVariant::fromValue(ItemAttributes(name)));
    // The secret names the session it is sent in, which must be the one Connect opened on this
    // connection. The parameters stay empty because the plain transfer does not encrypt.
    Secret value{QDBusObjectPath(QString::fromStdString(session_)),
                 {},
                 QByteArray::fromStdString(secret),
                 QStringLiteral("text/plain")};
    const QDBusMessage reply =
        Call(connection, collection, kCollectionInterface, QStringLiteral("CreateItem"),
             {properties, QVariant::fromValue(value), true /* replace the item with the same attributes */});
    value.value.fill('\0');
    if (!Answered(reply, 2))
        return false;
    const auto item = qdbus_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
    const auto prompt = qdbus_cast<QDBusObjectPath>(reply.arguments().at(1)).path();
    // A prompt path means the item still waits for the user, so nothing counts as stored yet.
    // Success takes no prompt and a real item path.
    return prompt == kNoPrompt && !item.isEmpty() && item != kNoPrompt;
}

bool CSecretService::Remove(const std::string& name) const
{
    const QString connection = QString::fromStdString(connection_);
    const auto items = SearchUnlocked(connection, name);
    if (!items)
        return false;
    // The first failure ends the loop, and items deleted before it stay deleted. A later call
    // searches again and continues with what remains. An empty list skips the loop and gives true.
    for (const QDBusObjectPath& item : *items) {
        const QDBusMessage reply = Call(connection, item.path(), kItemInterface, QStringLiteral("Delete"));
        if (!Answered(reply, 1) || qdbus_cast<QDBusObjectPath>(reply.arguments().at(0)).path() != kNoPrompt)
            return false;
    }
    return true;
}

} // namespace korvo
