/*
 * Holds the texts of the port dialog's line settings and turns them into values for the port. The
 * item lists feed the dialog, and translateLineTexts reads the chosen texts. The settings file
 * keeps a choice under five keys, which writePortSettings and readPortSettings share. askReconnect
 * uses the stored port name to offer a reconnect.
 */
#include "keyer/PortSettings.h"

#include "keyer/PortList.h"

#include "core/Prompts.h"
#include "core/TextFile.h"
#include "core/Utility.h"
#include "settings/SettingsFile.h"

namespace zpt {

PortChoice keyerLineChoice()
{
    // An empty port name with 9600 baud, 8 data bits, 1 stop bit and no parity.
    return {"", "9600", "8", "1", "None"};
}

const std::vector<std::string>& baudItems()
{
    static const std::vector<std::string> items{"1200",  "2400",  "4800",  "9600",  "14400", "19200",
                                                "28800", "38400", "56000", "57600", "115200"};
    return items;
}

const std::vector<std::string>& dataBitsItems()
{
    static const std::vector<std::string> items{"8", "7", "6", "5"};
    return items;
}

const std::vector<std::string>& stopBitsItems()
{
    static const std::vector<std::string> items{"1", "1.5", "2"};
    return items;
}

const std::vector<std::string>& parityItems()
{
    static const std::vector<std::string> items{"None", "Even", "Odd"};
    return items;
}

LineSettings translateLineTexts(const PortChoice& choice)
{
    LineSettings line;
    const std::int32_t baud = decimalToInt(choice.baud);
    // Before the narrowing casts, a negative baud becomes 0, and data bits outside 0 to 255 also
    // become 0.
    line.baud = baud < 0 ? 0u : static_cast<std::uint32_t>(baud);
    const std::int32_t bits = decimalToInt(choice.dataBits);
    line.dataBits = bits < 0 || bits > 255 ? std::uint8_t{0} : static_cast<std::uint8_t>(bits);

    // Any text other than "1.5" or "2" means one stop bit.
    if (equalsIgnoreCase(choice.stopBits, "1.5"))
        line.stopBits = StopBits::OneAndHalf;
    else if (equalsIgnoreCase(choice.stopBits, "2"))
        line.stopBits = StopBits::Two;
    else
        line.stopBits = StopBits::One;

    // Mark and Space are accepted even though the dialog's list lacks them. Any other text, an
    // empty one included, means even parity.
    if (equalsIgnoreCase(choice.parity, "MARK"))
        line.parity = Parity::Mark;
    else if (equalsIgnoreCase(choice.parity, "NONE"))
        line.parity = Parity::None;
    else if (equalsIgnoreCase(choice.parity, "ODD"))
        line.parity = Parity::Odd;
    else if (equalsIgnoreCase(choice.parity, "SPACE"))
        line.parity = Parity::Space;
    else
        line.parity = Parity::Even;
    return line;
}

void writePortSettings(const std::string& path, const PortChoice& choice)
{
    writeSettingsFile(path, {{"PORTNAME", choice.portName},
                             {"PORTBAUD", choice.baud},
                             {"PORTDBITS", choice.dataBits},
                             {"PORTSTOPBITS", choice.stopBits},
                             {"PORTPARITY", choice.parity}});
}

std::optional<StoredPortSettings> readPortSettings(const std::string& path)
{
    StoredPortSettings stored;
    // Each key gets a setter bound to its own optional, so a key missing from the file leaves that
    // field empty.
    auto into = [](std::optional<std::string>& item) {
        return [&item](const std::string& value) { item = value; };
    };
    const bool existed = readSettingsFile(path, {{"PORTNAME", into(stored.portName)},
                                                 {"PORTBAUD", into(stored.baud)},
                                                 {"PORTDBITS", into(stored.dataBits)},
                                                 {"PORTSTOPBITS", into(stored.stopBits)},
                                                 {"PORTPARITY", into(stored.parity)}});
    // When readSettingsFile reports false, the result is empty rather than a set of empty fields.
    if (!existed)
        return std::nullopt;
    return stored;
}

std::string reconnectQuestion(const std::string& portName)
{
    return "Reconnect to " + portName + "?";
}

bool askReconnect(const std::string& settingsPath, Prompts& prompts)
{
    if (!fileExists(settingsPath))
        return false;
    const auto stored = readPortSettings(settingsPath);
    // No question is asked without a stored, non-empty port name. The question shows the name's
    // caption, so a by-id name appears with its current device.
    if (!stored || !stored->portName || stored->portName->empty())
        return false;
    return prompts.question("Advisory", reconnectQuestion(portCaption(*stored->portName)), NoticeIcon::Information);
}

} // namespace zpt
