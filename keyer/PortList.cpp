/*
 * Finds the machine's serial devices for the port list and describes them. enumeratePorts scans
 * the device folder for the accepted name patterns, checks ttyS entries against the kernel's UART
 * type, swaps USB entries for their serial/by-id links and appends existing paths from the extra
 * ports file. portCaption and samePortDevice resolve links through canonicalDevice, which gives an
 * empty text when the target is missing. sortPortNames orders the finished list.
 */
#include "keyer/PortList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/TextFile.h"
#include "core/Utility.h"
#include "keyer/CommPort.h"

namespace zpt {
namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool endsInNumber(const std::string& name, std::size_t prefixLength)
{
    // At least one character must follow the prefix, and all of them must be digits: "ttyUSB0" and
    // "ttyUSB12" pass, while "ttyUSB" and "ttyS0a" do not.
    return name.size() > prefixLength &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefixLength), name.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The kernel reports the UART type of every ttyS node; 0 means nothing is there.
bool uartPresent(const std::string& ttyClassDir, const std::string& name)
{
    const std::string typeFile = ttyClassDir + "/" + name + "/type";
    if (!fileExists(typeFile))
        return false;
    try {
        const std::string type = readWholeFile(typeFile);
        // The text from its first digit on must hold a nonzero digit: "0" gives false and "4"
        // gives true. A missing or unreadable file also gives false.
        const auto digit = std::find_if(type.begin(), type.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
        return digit != type.end() &&
               std::any_of(digit, type.end(), [](unsigned char c) { return c >= '1' && c <= '9'; });
    } catch (const FileError&) {
        return false;
    }
}

bool isCharacterDevice(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::string canonicalDevice(const std::string& path)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    // An empty text stands for a path that cannot be resolved, such as a by-id link whose device
    // is unplugged.
    return error ? std::string() : resolved.string();
}

bool isLink(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(path, error);
}

} // namespace

std::string portCaption(const std::string& portName)
{
    const std::string path = devicePath(portName);
    const auto slash = portName.rfind('/');
    // Only a by-id name that is still a link gets a caption; every other name, a plain "ttyS0"
    // included, is returned as given.
    if (portName.find("/serial/by-id/") == std::string::npos || slash == std::string::npos || !isLink(path))
        return portName;
    const std::string target = canonicalDevice(path);
    const std::string name = portName.substr(slash + 1);
    if (target.empty())
        return name + " (not plugged in)";
    return name + " (" + std::filesystem::path(target).filename().string() + ")";
}

bool samePortDevice(const std::string& a, const std::string& b)
{
    const std::string first = canonicalDevice(devicePath(a));
    // Two names that both fail to resolve count as different, because the first one must resolve.
    return !first.empty() && first == canonicalDevice(devicePath(b));
}

int enumeratePorts(std::vector<std::string>& list, const PortSources& sources)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(sources.deviceDir, error);
    if (error)
        return -1;

    std::vector<std::string> found;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        const bool wanted = (startsWith(name, "ttyUSB") && endsInNumber(name, 6)) ||
                            (startsWith(name, "ttyACM") && endsInNumber(name, 6)) ||
                            (startsWith(name, "rfcomm") && endsInNumber(name, 6)) ||
                            (startsWith(name, "ttyS") && endsInNumber(name, 4) &&
                             uartPresent(sources.ttyClassDir, name));
        if (wanted)
            found.push_back(name);
    }

    // A USB device with a stable name is listed by it instead.
    const std::string byIdDir = sources.deviceDir + "/serial/by-id";
    std::filesystem::directory_iterator links(byIdDir, error);
    if (!error) {
        for (const auto& link : links) {
            const std::string target = canonicalDevice(link.path().string());
            if (target.empty())
                continue;
            for (std::string& name : found)
                if (name.find('/') == std::string::npos && (startsWith(name, "ttyUSB") || startsWith(name, "ttyACM")) &&
                    canonicalDevice(sources.deviceDir + "/" + name) == target)
                    name = link.path().string();
        }
    }

    if (!sources.extraPortsFile.empty() && fileExists(sources.extraPortsFile)) {
        try {
            for (const std::string& line : readLines(sources.extraPortsFile)) {
                const std::string path = trimmedText(line);
                // An extra path is taken only when it exists as a character device and is not
                // already listed.
                if (!path.empty() && isCharacterDevice(path) &&
                    std::find(found.begin(), found.end(), path) == found.end())
                    found.push_back(path);
            }
        } catch (const FileError&) {
            // An unreadable list of extras leaves the ports the system has.
        }
    }

    list.insert(list.end(), found.begin(), found.end());
    // The count covers only this call's additions; names already in list stay ahead of them.
    return static_cast<int>(found.size());
}

void sortPortNames(std::vector<std::string>& names)
{
    // A stable sort keeps names that differ only in letter case in their original order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](unsigned char x, unsigned char y) {
                                                return std::tolower(x) < std::tolower(y);
                                            });
    });
}

} // namespace zpt
