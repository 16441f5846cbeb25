// SPDX-License-Identifier: GPL-2.0-or-later
// The system's sound device through SDL audio. SDL's audio thread asks for
// blocks through the callback; each request is filled by the mixing chain
// one block of at most blockFrames frames at a time, so the taps see blocks
// of the promised length whatever SDL asks for.
#include <SDL.h>

#include "audio/audio_local.h"

namespace audio {

int DeviceOutput::open(int driver, int rate, int blockFrames) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  subsystemStarted_ = true;
  const char* name = nullptr;  // the default device
  if (driver > 0) {
    if (driver > SDL_GetNumAudioDevices(0)) return 0;
    name = SDL_GetAudioDeviceName(driver - 1, 0);
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(blockFrames);
  want.callback = &DeviceOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes, and
  // the callback always sees 16-bit stereo at our rate.
  device_ = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
  if (device_ == 0) return 0;
  return have.samples > 0 ? have.samples : blockFrames;
}

void DeviceOutput::start(MixChain* chain) {
  SDL_LockAudioDevice(device_);
  chain_ = chain;
  SDL_UnlockAudioDevice(device_);
  SDL_PauseAudioDevice(device_, 0);
}

void DeviceOutput::close() {
  // Closing waits for the audio thread to finish its callback.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  chain_ = nullptr;
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystemStarted_ = false;
}

void DeviceOutput::callback(void* self, unsigned char* stream, int bytes) {
  DeviceOutput* output = static_cast<DeviceOutput*>(self);
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  int frames = bytes / 4;
  if (output->chain_ == nullptr) {
    SDL_memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
  const int most = output->chain_->blockFrames();
  while (frames > 0) {
    const int now = frames < most ? frames : most;
    output->chain_->renderBlock(out, now);
    out += now * 2;
    frames -= now;
  }
}

}  // namespace audio
