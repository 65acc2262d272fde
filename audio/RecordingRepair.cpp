/*
 * Tells a recording's container from its first 16 bytes and passes the file to the repair written
 * for that container. KindOf closes its descriptor before RepairRecording starts a repair, so the
 * file is not held open here while it is changed. The outcome comes back as a RepairResult, which
 * DescribeRepairResult turns into text.
 */
#include "audio/RecordingRepair.h"

#include "audio/AsfFileRepair.h"
#include "audio/FlacFile.h"
#include "audio/Mp3File.h"
#include "audio/OggFile.h"
#include "wavwriter/WaveHeaderRepair.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korvo {
namespace {

enum class Kind { Unknown, Wav, Asf, Flac, Ogg, Mp3, Unreadable };

Kind KindOf(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Kind::Unreadable;
    unsigned char head[16] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    static constexpr unsigned char kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                     0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    // The four bytes between the two names hold a length, which a cut recording may have wrong, so
    // they are not compared.
    if (n >= 12 && (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0) &&
        std::memcmp(head + 8, "WAVE", 4) == 0)
        return Kind::Wav;
    // Needs the whole 16-byte GUID; a shorter read leaves zeros at the end of head.
    if (n == 16 && std::memcmp(head, kAsfHeader, 16) == 0)
        return Kind::Asf;
    if (n >= 4 && std::memcmp(head, "fLaC", 4) == 0)
        return Kind::Flac;
    if (n >= 4 && std::memcmp(head, "OggS", 4) == 0)
        return Kind::Ogg;
    // Asked after the formats with a fixed signature, and only about the bytes really read.
    if (n > 0 && LooksLikeMp3(head, static_cast<std::size_t>(n)))
        return Kind::Mp3;
    return Kind::Unknown;
}

} // namespace

RepairResult RepairRecording(const std::string& fileName)
{
    // Without a default label the compiler can warn when a new kind lacks a case.
    switch (KindOf(fileName)) {
    case Kind::Wav:
        return RepairWavHeader(fileName) ? RepairResult::Repaired : RepairResult::Intact;
    case Kind::Asf:
        return RepairAsfFile(fileName);
    case Kind::Flac:
        return RepairFlacFile(fileName);
    case Kind::Ogg:
        return RepairOggFile(fileName);
    case Kind::Mp3:
        return RepairMp3File(fileName);
    case Kind::Unreadable:
        return RepairResult::Failed;
    case Kind::Unknown:
        break;
    }
    return RepairResult::Unrecognised;
}

const char* DescribeRepairResult(RepairResult result)
{
    switch (result) {
    case RepairResult::Repaired:
        return "repaired";
    case RepairResult::Intact:
        return "intact";
    case RepairResult::Unrecognised:
        return "not a recording";
    case RepairResult::Failed:
        break;
    }
    return "failed";
}

} // namespace korvo
