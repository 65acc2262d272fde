#include "settings/IcecastPassword.h"

#include "settings/SecretFile.h"
#include "settings/SecretService.h"

namespace korvo {
namespace {

constexpr const char* kItemName = "icecast-source";
constexpr const char* kItemLabel = "Korvo Icecast source password";

} // namespace

std::optional<std::string> LoadIcecastPassword()
{
    const auto service = CSecretService::Connect();
    if (!service)
        return LoadIcecastPasswordFile();
    auto found = service->Find(kItemName);
    if (found.outcome == CSecretService::Outcome::Done)
        return std::move(found.secret);
    auto kept = LoadIcecastPasswordFile();
    // Stored before the keyring ran: it moves there, and the file goes only
    // once the keyring holds it.
    if (kept && found.outcome == CSecretService::Outcome::Absent &&
        service->Store(kItemName, kItemLabel, *kept))
        ForgetIcecastPasswordFile();
    return kept;
}

bool SaveIcecastPassword(const std::string& password)
{
    if (const auto service = CSecretService::Connect()) {
        if (service->Store(kItemName, kItemLabel, password)) {
            // An older password in the file would otherwise come back if
            // the keyring stops answering.
            ForgetIcecastPasswordFile();
            return true;
        }
    }
    return SaveIcecastPasswordFile(password);
}

bool ForgetIcecastPassword()
{
    bool forgotten = true;
    if (const auto service = CSecretService::Connect())
        forgotten = service->Remove(kItemName);
    return ForgetIcecastPasswordFile() && forgotten;
}

} // namespace korvo
