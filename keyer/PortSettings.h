#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyer/CommPort.h"

namespace zpt {

class Prompts;

// The port dialog's choice as its lists show it; an empty text is a list
// without a selection.
struct PortChoice {
    std::string portName;
    std::string baud;
    std::string dataBits;
    std::string stopBits;
    std::string parity;
};

// What the lists show before anything was stored: the keyer's own line.
PortChoice keyerLineChoice();

// The fixed items of the dialog's lists.
const std::vector<std::string>& baudItems();
const std::vector<std::string>& dataBitsItems();
const std::vector<std::string>& stopBitsItems();
const std::vector<std::string>& parityItems();

inline constexpr const char* connectCaption = "Serial Port Connect/Disconnect";
inline constexpr const char* arduinoNote = "The Arduino is setup to use: 9600,8,1,None. ";
inline constexpr const char* notConnectedMessage = "Port is not connected -- use the following dialog";
inline constexpr const char* unsuccessfulWrite = "DEBUG:Unsuccessful write of";

// The line settings the texts stand for, as the port takes them.
struct LineSettings {
    std::uint32_t baud = 0;
    std::uint8_t dataBits = 0;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
};
LineSettings translateLineTexts(const PortChoice& choice);

// CommRestart.rst: PORTNAME, PORTBAUD, PORTDBITS, PORTSTOPBITS, PORTPARITY.
void writePortSettings(const std::string& path, const PortChoice& choice);

// The stored values of the keys present in the file (none for a missing file).
struct StoredPortSettings {
    std::optional<std::string> portName;
    std::optional<std::string> baud;
    std::optional<std::string> dataBits;
    std::optional<std::string> stopBits;
    std::optional<std::string> parity;
};
std::optional<StoredPortSettings> readPortSettings(const std::string& path);

// The question asked at start-up for a stored port ("Reconnect to ttyUSB0?").
std::string reconnectQuestion(const std::string& portName);

// Asks whether to reconnect to the port stored in the settings file; no
// question (and no) when the file or a stored port name is missing.
bool askReconnect(const std::string& settingsPath, Prompts& prompts);

} // namespace zpt
