#include "softkeyer/PortAudioOutput.h"

#include <portaudio.h>

#include "softkeyer/PacedOutput.h"
#include "softkeyer/SoftKeyer.h"

namespace zpt::softkeyer {
namespace {

int soundCardCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags, void* self)
{
    static_cast<PortAudioOutput*>(self)->fill(static_cast<float*>(output), frames);
    return paContinue;
}

} // namespace

std::unique_ptr<PortAudioOutput> PortAudioOutput::open()
{
    std::unique_ptr<PortAudioOutput> output(new PortAudioOutput);
    if (Pa_Initialize() != paNoError)
        return nullptr;
    output->initialised_ = true;
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (!info)
        return nullptr;
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = 1;
    parameters.sampleFormat = paFloat32;
    parameters.suggestedLatency = info->defaultLowOutputLatency;
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, nullptr, &parameters, sampleRate, period, paClipOff, &soundCardCallback,
                      output.get()) != paNoError)
        return nullptr;
    output->stream_ = stream;
    return output;
}

PortAudioOutput::~PortAudioOutput()
{
    stop();
    if (stream_)
        Pa_CloseStream(static_cast<PaStream*>(stream_));
    if (initialised_)
        Pa_Terminate();
}

void PortAudioOutput::fill(float* output, unsigned long frames)
{
    keyer_->render(output, frames);
}

void PortAudioOutput::start(SoftKeyer& keyer)
{
    stop();
    keyer_ = &keyer;
    running_ = Pa_StartStream(static_cast<PaStream*>(stream_)) == paNoError;
    if (!running_) {
        fallback_ = std::make_unique<PacedOutput>();
        fallback_->start(keyer);
    }
}

void PortAudioOutput::stop()
{
    if (running_)
        Pa_StopStream(static_cast<PaStream*>(stream_));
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
