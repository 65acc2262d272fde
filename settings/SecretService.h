#pragma once

#include <optional>
#include <string>

namespace korvo {

// A client of the desktop's Secret Service (org.freedesktop.secrets on the
// session bus, which GNOME Keyring and KWallet offer): secrets are items of
// the default collection found by their attributes, so `secret-tool lookup`
// finds what Korvo stores and the other way round. Each call opens its own
// private connection to the bus named by DBUS_SESSION_BUS_ADDRESS (or
// $XDG_RUNTIME_DIR/bus), so the store is chosen when a secret is needed, not
// when the program starts, and a bus that goes away takes nothing with it.
// Calls are bounded: a service that does not answer is a failure, never a
// hang. A collection locked behind a password prompt counts as a failure too
// (nothing here can answer the prompt), and the caller keeps its file.
class CSecretService {
public:
    enum class Outcome { Done, Absent, Failed };
    struct Lookup {
        Outcome outcome = Outcome::Failed;
        std::string secret; // when Done
    };

    // None when no session bus is reachable or nothing serves the secrets on it.
    static std::optional<CSecretService> Connect();
    ~CSecretService();
    CSecretService(CSecretService&& other) noexcept;
    CSecretService& operator=(CSecretService&&) = delete;
    CSecretService(const CSecretService&) = delete;
    CSecretService& operator=(const CSecretService&) = delete;

    // The item whose "name" attribute is `name` among Korvo's items.
    Lookup Find(const std::string& name) const;
    // Creates or replaces that item in the default collection.
    bool Store(const std::string& name, const std::string& label, const std::string& secret) const;
    // Done when no such item is left (also when there was none).
    bool Remove(const std::string& name) const;

private:
    explicit CSecretService(std::string connection, std::string session);
    std::string connection_; // the private connection's name
    std::string session_;    // the object path of the open transfer session
};

} // namespace korvo
