// SPDX-License-Identifier: GPL-2.0-or-later
// A video file through FFmpeg's libraries: H.264 (x264) and AAC, muxed into
// MP4 or Matroska. Pictures are handed over on the main thread and
// converted, encoded and written by a worker thread, so the next frame is
// drawn while this one is encoded. The queue between them is a fixed ring
// of picture slots: when the encoder falls behind, the main thread waits
// for a free slot instead of piling up frames.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/alloc_tracker.h"
#include "export/export_local.h"

namespace {

// Encodes pictures and sound into one container on a worker thread. open prepares the encoders,
// the container and the buffers, and starts the thread last. addPicture and addSound queue copies
// through push; work takes the jobs in order and passes them to encodePicture or encodeSound,
// which both end in sendFrame. finish queues an end job, joins the thread, writes the trailer and
// renames the file. The first failure on either side sets failed_, which is never cleared, and
// wakes whoever is waiting; the destructor removes the output unless finish succeeded.
constexpr int kPictureSlots = 3;
// At most three of these hold pictures at a time, one per picture slot; the rest leave room for
// sound and the end job.
constexpr int kJobSlots = 16;
constexpr int kPathSize = 4096;
constexpr int kWhySize = 512;
// A tenth of a second at 44100 Hz. It is also the size of each job slot's sound buffer, so a
// larger block would overrun it.
constexpr int kSoundBlockFrames = 4410;  // a job carries at most this much sound; longer spans are split

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One entry of the queue. Copying a Job copies only the `sound` pointer, so the samples stay valid
// just as long as the queue slot is not reused.
struct Job {
  enum Kind { kPicture, kSound, kEnd } kind = kEnd;
  int slot = 0;      // picture slot
  int frames = 0;    // sound frames in `sound`
  int16_t* sound = nullptr;  // kSoundBlockFrames stereo frames, owned by the job slot
};

class VideoFile final : public ExportSink {
 public:
  ~VideoFile() override;
  bool open(const char* target, ExportKind kind, const ExportFormat& format, char* why, int whySize);

  bool addPicture(const unsigned char* rgba) override;
  bool addSound(const int16_t* samples, int frames) override;
  bool finish() override;
  // The reason is written once, by whichever thread fails first.
  const char* error() const override {
    std::lock_guard<std::mutex> hold(lock_);
    return why_;
  }
  ExportCosts costs() const override {
    std::lock_guard<std::mutex> hold(lock_);
    return costs_;
  }

 private:
  bool openVideoEncoder(char* why, int whySize);
  bool openSoundEncoder(char* why, int whySize);
  void work();
  bool encodePicture(int slot);
  bool encodeSound(const int16_t* samples, int frames);
  bool sendFrame(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
  bool fail(const char* what, int code);
  bool push(Job::Kind kind, int slot, const int16_t* sound, int frames);
  void stopWorker();
  void abandon();

  ExportFormat format_;
  char finalName_[kPathSize] = {};
  char temporaryName_[kPathSize] = {};
  // From here to soundFramesEncoded_, open sets things up before the thread starts, the worker
  // uses them while it runs, and finish or the destructor takes over after the join. That order is
  // why they need no lock.
  AVFormatContext* container_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* sound_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVStream* soundStream_ = nullptr;
  SwsContext* converter_ = nullptr;
  AVFrame* picture_ = nullptr;    // the encoder's pixel format
  AVFrame* soundFrame_ = nullptr; // planar float, one encoder frame
  AVPacket* packet_ = nullptr;
  // Carries over from one sound job to the next, since job sizes and the encoder's frame size need
  // not match.
  int soundFilled_ = 0;           // frames in soundFrame_ so far
  int64_t picturesEncoded_ = 0;
  int64_t soundFramesEncoded_ = 0;
  bool finished_ = false;

  // Between the threads, under lock_.
  mutable std::mutex lock_;
  // Serves three waits: for a free picture slot, for room in the queue and for a job. Each wait
  // tests its own condition again, so every change notifies all.
  std::condition_variable changed_;
  unsigned char* pictures_[kPictureSlots] = {};
  // Set from the moment addPicture claims a slot until the worker has encoded it. The pixels
  // themselves are copied and read outside the lock under this flag's protection.
  bool pictureBusy_[kPictureSlots] = {};
  Job jobs_[kJobSlots];
  // The job being worked on stays at jobHead_ and is still counted in jobCount_ until it is done.
  int jobHead_ = 0, jobCount_ = 0;
  bool failed_ = false;
  char why_[kWhySize] = {};
  ExportCosts costs_;
  std::thread worker_;
};

// Takes lock_ itself, so a caller must not hold it: the mutex is not recursive. Always returns
// false, so that callers can return its result directly.
bool VideoFile::fail(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  std::lock_guard<std::mutex> hold(lock_);
  if (!failed_) sayWhy(why_, kWhySize, "%s %s: %s", what, finalName_, text);
  failed_ = true;
  changed_.notify_all();
  return false;
}

bool VideoFile::open(const char* target, ExportKind kind, const ExportFormat& format, char* why, int whySize) {
  format_ = format;
  std::snprintf(finalName_, sizeof finalName_, "%s", target);
  temporaryNameFor(target, temporaryName_, sizeof temporaryName_);
  // YUV 4:2:0 keeps one colour sample for each 2 x 2 block of pixels, so 1921x1080 is refused here
  // with a clear reason before anything is allocated.
  if (format.width % 2 != 0 || format.height % 2 != 0) {
    sayWhy(why, whySize, "cannot encode %s: H.264 needs an even width and height, not %dx%d", target, format.width,
           format.height);
    return false;
  }
  // The libraries' own chatter would bury the program's one-line messages;
  // every failure is reported by the caller with the library's error text.
  av_log_set_level(AV_LOG_QUIET);
  // The muxer is named outright because the temporary name ends in ".partial", from which the
  // library could not tell the format.
  const char* muxer = kind == ExportKind::kMp4 ? "mp4" : "matroska";
  if (avformat_alloc_output_context2(&container_, nullptr, muxer, temporaryName_) < 0 || container_ == nullptr) {
    sayWhy(why, whySize, "cannot make a %s file", muxer);
    return false;
  }
  // Both streams must exist, with their encoder parameters copied, before the header is written
  // below.
  if (!openVideoEncoder(why, whySize) || !openSoundEncoder(why, whySize)) return false;
  const int opened = avio_open(&container_->pb, temporaryName_, AVIO_FLAG_WRITE);
  if (opened < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(opened, text, sizeof text);
    sayWhy(why, whySize, "cannot write %s: %s", target, text);
    return false;
  }
  const int header = avformat_write_header(container_, nullptr);
  if (header < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(header, text, sizeof text);
    sayWhy(why, whySize, "cannot write %s: %s", target, text);
    return false;
  }
  // Source and target sizes are equal, so this changes the pixel format and does not scale.
  converter_ = sws_getContext(format.width, format.height, AV_PIX_FMT_RGBA, format.width, format.height,
                              AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  picture_ = av_frame_alloc();
  soundFrame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (converter_ == nullptr || picture_ == nullptr || soundFrame_ == nullptr || packet_ == nullptr) {
    sayWhy(why, whySize, "no memory to encode %s", target);
    return false;
  }
  // av_frame_get_buffer works out the size of its allocation from these fields, so they are set
  // first, for the sound frame too. The sound frame's length comes from the opened encoder.
  picture_->format = AV_PIX_FMT_YUV420P;
  picture_->width = format.width;
  picture_->height = format.height;
  soundFrame_->format = sound_->sample_fmt;
  soundFrame_->nb_samples = sound_->frame_size;
  av_channel_layout_copy(&soundFrame_->ch_layout, &sound_->ch_layout);
  soundFrame_->sample_rate = sound_->sample_rate;
  if (av_frame_get_buffer(picture_, 0) < 0 || av_frame_get_buffer(soundFrame_, 0) < 0) {
    sayWhy(why, whySize, "no memory to encode %s", target);
    return false;
  }
  const int pictureBytes = format.width * format.height * 4;
  for (unsigned char*& slot : pictures_) {
    slot = static_cast<unsigned char*>(TRACKED_MALLOC(pictureBytes));
    if (slot == nullptr) {
      sayWhy(why, whySize, "no memory for %dx%d pictures", format.width, format.height);
      return false;
    }
  }
  for (Job& job : jobs_) {
    job.sound = static_cast<int16_t*>(TRACKED_MALLOC(kSoundBlockFrames * 2 * static_cast<int>(sizeof(int16_t))));
    if (job.sound == nullptr) {
      sayWhy(why, whySize, "no memory to encode %s", target);
      return false;
    }
  }
  // Last on purpose: the worker uses the members above without a lock. When open fails earlier
  // there is no thread, and the destructor finds worker_ not joinable.
  worker_ = std::thread(&VideoFile::work, this);
  return true;
}

bool VideoFile::openVideoEncoder(char* why, int whySize) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (codec == nullptr) {
    sayWhy(why, whySize, "this system's FFmpeg has no H.264 encoder");
    return false;
  }
  video_ = avcodec_alloc_context3(codec);
  video_->width = format_.width;
  video_->height = format_.height;
  // One tick is one picture, so a pts is simply the picture's number: at 60 frames per second, pts
  // 90 is 1.5 seconds.
  video_->time_base = AVRational{1, format_.framesPerSecond};
  video_->framerate = AVRational{format_.framesPerSecond, 1};
  video_->pix_fmt = AV_PIX_FMT_YUV420P;
  video_->gop_size = format_.framesPerSecond * 2;  // a key frame every two seconds: easy seeking
  // The preset and the rate factor are the encoder's private options, set by name between
  // allocating the context and opening it.
  av_opt_set(video_->priv_data, "preset", "superfast", 0);
  av_opt_set_double(video_->priv_data, "crf", format_.quality, 0);
  // Such containers keep the codec's setup data in their own header and not in the stream. The
  // encoder must know before it is opened, and the parameters copied afterwards then carry that
  // data.
  if ((container_->oformat->flags & AVFMT_GLOBALHEADER) != 0) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(video_, codec, nullptr);
  if (opened < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(opened, text, sizeof text);
    sayWhy(why, whySize, "the H.264 encoder refused %dx%d at %d frames per second: %s", format_.width, format_.height,
           format_.framesPerSecond, text);
    return false;
  }
  videoStream_ = avformat_new_stream(container_, nullptr);
  if (videoStream_ == nullptr) return false;
  videoStream_->time_base = video_->time_base;
  videoStream_->avg_frame_rate = video_->framerate;
  avcodec_parameters_from_context(videoStream_->codecpar, video_);
  return true;
}

bool VideoFile::openSoundEncoder(char* why, int whySize) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) {
    sayWhy(why, whySize, "this system's FFmpeg has no AAC encoder");
    return false;
  }
  sound_ = avcodec_alloc_context3(codec);
  // Planar float: left and right lie in separate planes, which is how encodeSound fills them.
  sound_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  sound_->sample_rate = format_.soundRate;
  av_channel_layout_default(&sound_->ch_layout, 2);
  sound_->bit_rate = 192000;
  // One tick is one stereo frame, so a sound pts is the count of frames encoded before it.
  sound_->time_base = AVRational{1, format_.soundRate};
  if ((container_->oformat->flags & AVFMT_GLOBALHEADER) != 0) sound_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(sound_, codec, nullptr);
  if (opened < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(opened, text, sizeof text);
    sayWhy(why, whySize, "the AAC encoder refused %d Hz stereo: %s", format_.soundRate, text);
    return false;
  }
  soundStream_ = avformat_new_stream(container_, nullptr);
  if (soundStream_ == nullptr) return false;
  soundStream_->time_base = sound_->time_base;
  avcodec_parameters_from_context(soundStream_->codecpar, sound_);
  return true;
}

// ---------------------------------------------------------------- main thread

// Queues a job, waiting for room; a sound job's samples are copied into
// the slot's own buffer.
bool VideoFile::push(Job::Kind kind, int slot, const int16_t* sound, int frames) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return failed_ || jobCount_ < kJobSlots; });
  if (failed_) return false;
  // The first free place behind the waiting jobs, wrapping round: with jobHead_ 14 and jobCount_ 3
  // it is 17 % 16 = 1.
  Job& job = jobs_[(jobHead_ + jobCount_) % kJobSlots];
  job.kind = kind;
  job.slot = slot;
  job.frames = frames;
  // `frames` must not exceed kSoundBlockFrames; addSound sees to that by splitting. After the copy
  // the caller may reuse its buffer.
  if (sound != nullptr) std::memcpy(job.sound, sound, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
  ++jobCount_;
  changed_.notify_all();
  return true;
}

bool VideoFile::addPicture(const unsigned char* rgba) {
  int slot = -1;
  {
    std::unique_lock<std::mutex> hold(lock_);
    // The scan does not stop at the first hit, so the highest free slot wins: with all three free
    // it is slot 2. Slots need no order, since the queue keeps the pictures in sequence.
    changed_.wait(hold, [&] {
      if (failed_) return true;
      for (int i = 0; i < kPictureSlots; ++i)
        if (!pictureBusy_[i]) slot = i;
      return slot >= 0;
    });
    if (failed_) return false;
    pictureBusy_[slot] = true;
  }
  // Copied without the lock, so that the worker can go on meanwhile; the busy flag set above keeps
  // the slot ours.
  std::memcpy(pictures_[slot], rgba, static_cast<size_t>(format_.width) * static_cast<size_t>(format_.height) * 4);
  return push(Job::kPicture, slot, nullptr, 0);
}

bool VideoFile::addSound(const int16_t* samples, int frames) {
  // 10000 frames go out as jobs of 4410, 4410 and 1180. Zero frames queue nothing and succeed.
  for (; frames > 0; samples += 2 * kSoundBlockFrames, frames -= kSoundBlockFrames)
    if (!push(Job::kSound, 0, samples, frames < kSoundBlockFrames ? frames : kSoundBlockFrames)) return false;
  return true;
}

void VideoFile::stopWorker() {
  if (!worker_.joinable()) return;
  // After a failure the push is refused and the worker has stopped already.
  push(Job::kEnd, 0, nullptr, 0);
  worker_.join();
}

bool VideoFile::finish() {
  // The end job sits behind everything queued earlier, so after the join all pictures and sound
  // are encoded and the container belongs to this thread.
  stopWorker();
  if (failed_) return false;
  const int trailer = av_write_trailer(container_);
  if (trailer < 0) return fail("writing", trailer);
  // Closing flushes buffered bytes, so a write error can first show here; the rename waits until
  // that has succeeded.
  const int closed = avio_closep(&container_->pb);
  if (closed < 0) return fail("writing", closed);
  if (std::rename(temporaryName_, finalName_) != 0) return fail("cannot name", AVERROR(errno));
  finished_ = true;
  return true;
}

// ---------------------------------------------------------------- worker

void VideoFile::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [this] { return jobCount_ > 0 || failed_; });
      // A failure stops the worker even with jobs still queued; they are dropped.
      if (failed_) return;
      // Only copied here, not taken off the queue. Removing it now would let push overwrite the
      // sound buffer while encodeSound is reading it.
      job = jobs_[jobHead_];
    }
    bool ok = true;
    if (job.kind == Job::kPicture) ok = encodePicture(job.slot);
    if (job.kind == Job::kSound) ok = encodeSound(job.sound, job.frames);
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Released even when encoding failed, before the return below. The picture slot and the
      // queue place come free under one lock, and the notify wakes a main thread waiting for
      // either.
      if (job.kind == Job::kPicture) pictureBusy_[job.slot] = false;
      jobHead_ = (jobHead_ + 1) % kJobSlots;
      --jobCount_;
      changed_.notify_all();
    }
    if (!ok) return;
    if (job.kind == Job::kEnd) {
      // What the encoders still hold: the last partial sound frame, then
      // both drained.
      if (soundFilled_ > 0) {
        // The final frame may be shorter than the encoder's frame size; its pts was already set at
        // the end of encodeSound.
        soundFrame_->nb_samples = soundFilled_;
        if (!sendFrame(sound_, soundStream_, soundFrame_)) return;
      }
      // A null frame tells an encoder that no more input comes, so sendFrame then collects packets
      // until the end of the stream.
      if (!sendFrame(video_, videoStream_, nullptr) || !sendFrame(sound_, soundStream_, nullptr)) return;
      return;
    }
  }
}

// Gives the encoder one frame and writes every packet it has ready, which may be none or several.
// Emptying it each time leaves it able to accept the next frame.
bool VideoFile::sendFrame(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  const auto start = std::chrono::steady_clock::now();
  int result = avcodec_send_frame(codec, frame);
  if (result < 0) return fail("encoding", result);
  for (;;) {
    result = avcodec_receive_packet(codec, packet_);
    // EAGAIN means the encoder wants more input, EOF that a drained one is empty; neither is an
    // error.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) return fail("encoding", result);
    // Writing the header may have changed the stream's time base, so it is read here and not
    // assumed equal to the encoder's.
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    // Interleaves the two streams by time and takes over the packet's data, leaving packet_ blank
    // for the next round.
    result = av_interleaved_write_frame(container_, packet_);
    if (result < 0) return fail("writing", result);
  }
  const double ms = msSince(start);
  std::lock_guard<std::mutex> hold(lock_);
  costs_.encoding += ms;
  return true;
}

bool VideoFile::encodePicture(int slot) {
  const auto start = std::chrono::steady_clock::now();
  // The encoder may still hold a reference to the previous picture's buffer; this gives the frame
  // a fresh one in that case, so the earlier picture is not overwritten.
  if (av_frame_make_writable(picture_) < 0) return fail("encoding", AVERROR(ENOMEM));
  // GL's rows run bottom-up: start at the last row and step backwards.
  const int stride = format_.width * 4;
  // For a 4 x 2 picture the stride is 16 bytes: reading starts at byte 16, the top row, and steps
  // by -16 to byte 0.
  const uint8_t* source[1] = {pictures_[slot] + static_cast<size_t>(stride) * static_cast<size_t>(format_.height - 1)};
  const int sourceStride[1] = {-stride};
  sws_scale(converter_, source, sourceStride, 0, format_.height, picture_->data, picture_->linesize);
  picture_->pts = picturesEncoded_++;
  {
    const double ms = msSince(start);
    std::lock_guard<std::mutex> hold(lock_);
    costs_.converting += ms;
  }
  return sendFrame(video_, videoStream_, picture_);
}

bool VideoFile::encodeSound(const int16_t* samples, int frames) {
  for (int i = 0; i < frames; ++i) {
    // Needed only at the start of a frame, as the encoder cannot hold one that has not been sent
    // yet. It may move the planes, so the pointers are fetched after it.
    if (soundFilled_ == 0 && av_frame_make_writable(soundFrame_) < 0) return fail("encoding", AVERROR(ENOMEM));
    auto* left = reinterpret_cast<float*>(soundFrame_->data[0]);
    auto* right = reinterpret_cast<float*>(soundFrame_->data[1]);
    // Maps 16-bit samples to -1.0 up to just under 1.0: -32768 gives -1.0 and 16384 gives 0.5.
    left[soundFilled_] = samples[2 * i] * (1.0f / 32768.0f);
    right[soundFilled_] = samples[2 * i + 1] * (1.0f / 32768.0f);
    if (++soundFilled_ < sound_->frame_size) continue;
    soundFrame_->nb_samples = soundFilled_;
    // With an encoder frame of 1024, successive frames get pts 0, 1024, 2048 and so on.
    soundFrame_->pts = soundFramesEncoded_;
    soundFramesEncoded_ += soundFilled_;
    soundFilled_ = 0;
    if (!sendFrame(sound_, soundStream_, soundFrame_)) return false;
  }
  // The pts of a last partial frame.
  soundFrame_->pts = soundFramesEncoded_;
  return true;
}

// ---------------------------------------------------------------- the end

void VideoFile::abandon() {
  if (container_ != nullptr && container_->pb != nullptr) avio_closep(&container_->pb);
  // Runs after the container is closed. After a successful finish it is not called, as the file
  // then has its final name.
  if (temporaryName_[0] != '\0') std::remove(temporaryName_);
}

VideoFile::~VideoFile() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!finished_) failed_ = true;  // a worker still running stops at once
    changed_.notify_all();
  }
  // The worker looks at failed_ between jobs, so this waits for the job in hand. It must end
  // before anything below is freed.
  if (worker_.joinable()) worker_.join();
  if (!finished_) abandon();
  sws_freeContext(converter_);
  av_frame_free(&picture_);
  av_frame_free(&soundFrame_);
  av_packet_free(&packet_);
  avcodec_free_context(&video_);
  avcodec_free_context(&sound_);
  if (container_ != nullptr) {
    if (container_->pb != nullptr) avio_closep(&container_->pb);
    // Frees the two streams as well, which is why they are not released separately.
    avformat_free_context(container_);
  }
  for (unsigned char* slot : pictures_)
    if (slot != nullptr) TRACKED_FREE(slot);
  for (Job& job : jobs_)
    if (job.sound != nullptr) TRACKED_FREE(job.sound);
}

}  // namespace

ExportSink* openVideoFile(const char* target, ExportKind kind, const ExportFormat& format, char* why, int whySize) {
  auto* file = TRACKED_NEW(VideoFile);
  if (file == nullptr) {
    sayWhy(why, whySize, "no memory to encode %s", target);
    return nullptr;
  }
  if (!file->open(target, kind, format, why, whySize)) {
    // Deleting a half-opened object is enough to clean up: its destructor copes with whatever open
    // had not yet reached, as those members are still null.
    trackedDelete(file);
    return nullptr;
  }
  return file;
}
