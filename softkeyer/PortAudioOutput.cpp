#include "softkeyer/PortAudioOutput.h"

#include <algorithm>

#include <dlfcn.h>
#include <portaudio.h>

#include "softkeyer/PacedOutput.h"
#include "softkeyer/SoftKeyer.h"

namespace zpt::softkeyer {
namespace {

// PortAudio, and through it ALSA and JACK, is loaded when the keyer first sounds,
// not when the program starts: most starts never play a note before the window
// is shown, and loading those libraries is a good part of a start's cost.
struct PortAudioLibrary {
    decltype(&Pa_Initialize) initialize = nullptr;
    decltype(&Pa_Terminate) terminate = nullptr;
    decltype(&Pa_GetDefaultOutputDevice) defaultOutputDevice = nullptr;
    decltype(&Pa_GetDeviceCount) deviceCount = nullptr;
    decltype(&Pa_GetDeviceInfo) deviceInfo = nullptr;
    decltype(&Pa_OpenStream) openStream = nullptr;
    decltype(&Pa_CloseStream) closeStream = nullptr;
    decltype(&Pa_StartStream) startStream = nullptr;
    decltype(&Pa_StopStream) stopStream = nullptr;
};

template <typename Function>
bool bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// Null when the library is not installed or lacks a function: the keyer then
// keeps its time silently, as it does without a sound card.
const PortAudioLibrary* portAudio()
{
    static const PortAudioLibrary* const loaded = []() -> const PortAudioLibrary* {
        // Kept loaded for the rest of the run: the sound card's thread runs in it.
        void* library = ::dlopen("libportaudio.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static PortAudioLibrary functions;
        const bool complete = bind(library, "Pa_Initialize", functions.initialize) &&
                              bind(library, "Pa_Terminate", functions.terminate) &&
                              bind(library, "Pa_GetDefaultOutputDevice", functions.defaultOutputDevice) &&
                              bind(library, "Pa_GetDeviceInfo", functions.deviceInfo) &&
                              bind(library, "Pa_GetDeviceCount", functions.deviceCount) &&
                              bind(library, "Pa_OpenStream", functions.openStream) &&
                              bind(library, "Pa_CloseStream", functions.closeStream) &&
                              bind(library, "Pa_StartStream", functions.startStream) &&
                              bind(library, "Pa_StopStream", functions.stopStream);
        return complete ? &functions : nullptr;
    }();
    return loaded;
}

int soundCardCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags, void* self)
{
    static_cast<PortAudioOutput*>(self)->fill(static_cast<float*>(output), frames);
    return paContinue;
}

// The device of that name that can play, else the default one.
PaDeviceIndex outputDevice(const PortAudioLibrary& pa, const std::string& name)
{
    const PaDeviceIndex count = pa.deviceCount();
    for (PaDeviceIndex i = 0; !name.empty() && i < count; ++i) {
        const PaDeviceInfo* info = pa.deviceInfo(i);
        if (info && info->maxOutputChannels > 0 && info->name && name == info->name)
            return i;
    }
    return pa.defaultOutputDevice();
}

} // namespace

std::vector<std::string> PortAudioOutput::outputDevices()
{
    std::vector<std::string> names;
    const PortAudioLibrary* pa = portAudio();
    if (!pa || pa->initialize() != paNoError)
        return names;
    const PaDeviceIndex count = pa->deviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = pa->deviceInfo(i);
        if (info && info->maxOutputChannels > 0 && info->name)
            names.emplace_back(info->name);
    }
    pa->terminate();
    return names;
}

std::unique_ptr<PortAudioOutput> PortAudioOutput::open(const std::string& name)
{
    const PortAudioLibrary* pa = portAudio();
    if (!pa)
        return nullptr;
    std::unique_ptr<PortAudioOutput> output(new PortAudioOutput);
    if (pa->initialize() != paNoError)
        return nullptr;
    output->initialised_ = true;
    const PaDeviceIndex device = outputDevice(*pa, name);
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : pa->deviceInfo(device);
    if (!info)
        return nullptr;
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = 1;
    parameters.sampleFormat = paFloat32;
    // The trainer sends no live keying: a buffer of some 50 ms costs nothing
    // audible and rides out a busy machine without a gap.
    parameters.suggestedLatency = std::max(info->defaultHighOutputLatency, bufferSeconds);
    PaStream* stream = nullptr;
    if (pa->openStream(&stream, nullptr, &parameters, sampleRate, period, paClipOff, &soundCardCallback,
                      output.get()) != paNoError)
        return nullptr;
    output->stream_ = stream;
    return output;
}

PortAudioOutput::~PortAudioOutput()
{
    stop();
    if (stream_)
        portAudio()->closeStream(static_cast<PaStream*>(stream_));
    if (initialised_)
        portAudio()->terminate();
}

void PortAudioOutput::fill(float* output, unsigned long frames)
{
    keyer_->render(output, frames);
}

void PortAudioOutput::start(SoftKeyer& keyer)
{
    stop();
    keyer_ = &keyer;
    running_ = portAudio()->startStream(static_cast<PaStream*>(stream_)) == paNoError;
    if (!running_) {
        fallback_ = std::make_unique<PacedOutput>();
        fallback_->start(keyer);
    }
}

void PortAudioOutput::stop()
{
    if (running_)
        portAudio()->stopStream(static_cast<PaStream*>(stream_));
    running_ = false;
    fallback_.reset();
}

SoundOutputs::SoundOutputs(Notice notice)
    : SoundOutputs(std::move(notice), []() -> std::unique_ptr<AudioOutput> { return PortAudioOutput::open(); })
{
}

SoundOutputs::SoundOutputs(Notice notice, CardOpener openCard)
    : notice_(std::move(notice)), openCard_(std::move(openCard))
{
}

std::unique_ptr<AudioOutput> SoundOutputs::operator()()
{
    if (auto card = openCard_())
        return card;
    if (!told_ && notice_) {
        told_ = true;
        notice_(noSoundDeviceNotice);
    }
    return std::make_unique<PacedOutput>();
}

} // namespace zpt::softkeyer
