// SPDX-License-Identifier: GPL-2.0-or-later
// A video file through FFmpeg's libraries: H.264 (x264) and AAC, muxed into
// MP4 or Matroska. Pictures are handed over on the main thread and
// converted, encoded and written by a worker thread, so the next frame is
// drawn while this one is encoded. The queue between them is a fixed ring
// of picture slots: when the encoder falls behind, the main thread waits
// for a free slot instead of piling up frames.
extern "C" {
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/alloc_tracker.h"
#include "export/export_local.h"
#include "export/video_tracks.h"

namespace {

constexpr int kPictureSlots = 3;
constexpr int kJobSlots = 16;
constexpr int kPathSize = 4096;
constexpr int kWhySize = 512;
constexpr int kSoundBlockFrames = 4800;  // a job carries at most this much sound; longer spans are split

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
  bool openSoundStream(char* why, int whySize);
  void work();
  bool encodePicture(int slot);
  bool encodeSound(const int16_t* samples, int frames);
  bool writeSamples(const int16_t* samples, int frames);
  bool sendPicture(AVFrame* frame);
  bool finishStreams();
  bool fail(const char* what, int code);
  bool push(Job::Kind kind, int slot, const int16_t* sound, int frames);
  void stopWorker();
  void abandon();

  ExportFormat format_;
  char finalName_[kPathSize] = {};
  char temporaryName_[kPathSize] = {};
  AVFormatContext* container_ = nullptr;
  AVCodecContext* video_ = nullptr;  // the present segment's encoder
  AVStream* videoStream_ = nullptr;
  AacTrack aac_;                     // a whole export's sound
  AVStream* samplesStream_ = nullptr;  // a part's sound: plain samples
  SwsContext* converter_ = nullptr;
  AVFrame* picture_ = nullptr;    // the encoder's pixel format
  AVPacket* packet_ = nullptr;
  int64_t picturesEncoded_ = 0;
  int64_t packetsWritten_ = 0;    // picture packets, counted from the export's first picture
  int64_t samplesWritten_ = 0;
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

// A killed run's scratch file, or the scratch folder of its --jobs parts
// (whose own files only are removed).
void removeScratchFile(const char* path) {
  struct stat st {};
  if (lstat(path, &st) != 0) return;
  if (S_ISREG(st.st_mode)) std::remove(path);
  if (S_ISDIR(st.st_mode)) removePartsFolder(path);  // the parts of a killed --jobs export
}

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
  if (format.width % 2 != 0 || format.height % 2 != 0) {
    sayWhy(why, whySize, "cannot encode %s: H.264 needs an even width and height, not %dx%d", target, format.width,
           format.height);
    return false;
  }
  forEachDeadScratch(target, removeScratchFile);
  if (!makeScratch(target, false, temporaryName_, sizeof temporaryName_)) {
    temporaryName_[0] = '\0';
    sayWhy(why, whySize, "cannot write %s: %s", target, std::strerror(errno));
    return false;
  }
  // The libraries' own chatter would bury the program's one-line messages;
  // every failure is reported by the caller with the library's error text.
  av_log_set_level(AV_LOG_QUIET);
  if (!makeContainer(kind, temporaryName_, &container_)) {
    sayWhy(why, whySize, "cannot make a %s file", kind == ExportKind::kMp4 ? "mp4" : "matroska");
    return false;
  }
  const bool globalHeader = (container_->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  video_ = openPictureEncoder(format_, globalHeader, why, whySize);
  if (video_ == nullptr) return false;
  videoStream_ = avformat_new_stream(container_, nullptr);
  if (videoStream_ == nullptr) {
    sayWhy(why, whySize, "no memory to encode %s", target);
    return false;
  }
  videoStream_->time_base = video_->time_base;
  videoStream_->avg_frame_rate = video_->framerate;
  avcodec_parameters_from_context(videoStream_->codecpar, video_);
  if (!openSoundStream(why, whySize)) return false;
  if (format.partLabel != nullptr) av_dict_set(&container_->metadata, kPartTag, format.partLabel, 0);
  packetsWritten_ = format.firstPicture;
  samplesWritten_ = format.firstPicture * format.soundRate / format.framesPerSecond;
  const int opened = avio_open(&container_->pb, temporaryName_, AVIO_FLAG_WRITE);
  if (opened < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(opened, text, sizeof text);
    sayWhy(why, whySize, "cannot write %s: %s", target, text);
    return false;
  }
  const int header = writeContainerHeader(container_, kind, format.frames);
  if (header < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(header, text, sizeof text);
    sayWhy(why, whySize, "cannot write %s: %s", target, text);
    return false;
  }
  converter_ = sws_getContext(format.width, format.height, AV_PIX_FMT_RGBA, format.width, format.height,
                              AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  picture_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (converter_ == nullptr || picture_ == nullptr || packet_ == nullptr) {
    sayWhy(why, whySize, "no memory to encode %s", target);
    return false;
  }
  picture_->format = AV_PIX_FMT_YUV420P;
  picture_->width = format.width;
  picture_->height = format.height;
  if (av_frame_get_buffer(picture_, 0) < 0) {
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
  worker_ = std::thread(&VideoFile::work, this);
  return true;
}

bool VideoFile::openSoundStream(char* why, int whySize) {
  if (format_.partLabel == nullptr) return aac_.open(container_, format_.soundRate, why, whySize);
  samplesStream_ = avformat_new_stream(container_, nullptr);
  if (samplesStream_ == nullptr) {
    sayWhy(why, whySize, "no memory for the sound stream");
    return false;
  }
  AVCodecParameters* p = samplesStream_->codecpar;
  p->codec_type = AVMEDIA_TYPE_AUDIO;
  p->codec_id = AV_CODEC_ID_PCM_S16LE;
  p->sample_rate = format_.soundRate;
  av_channel_layout_default(&p->ch_layout, 2);
  p->bits_per_coded_sample = 16;
  p->block_align = 4;
  p->bit_rate = static_cast<int64_t>(format_.soundRate) * 64;
  samplesStream_->time_base = AVRational{1, format_.soundRate};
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
      if (failed_) return;
      job = jobs_[jobHead_];
    }
    bool ok = true;
    if (job.kind == Job::kPicture) ok = encodePicture(job.slot);
    if (job.kind == Job::kSound) ok = encodeSound(job.sound, job.frames);
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (job.kind == Job::kPicture) pictureBusy_[job.slot] = false;
      jobHead_ = (jobHead_ + 1) % kJobSlots;
      --jobCount_;
      changed_.notify_all();
    }
    if (!ok) return;
    if (job.kind == Job::kEnd) {
      finishStreams();
      return;
    }
  }
}

// What the encoders still hold: the sound's last partial frame, then both
// drained.
bool VideoFile::finishStreams() {
  const auto start = std::chrono::steady_clock::now();
  if (samplesStream_ == nullptr) {
    const char* step = "";
    const int finished = aac_.finish(&step);
    if (finished < 0) return fail(step, finished);
  }
  if (!sendPicture(nullptr)) return false;
  const double ms = msSince(start);
  std::lock_guard<std::mutex> hold(lock_);
  costs_.encoding += ms;
  return true;
}

// Packets come in decode order; their decode times are laid out the same
// way whichever encoder (segment, part) made them.
bool VideoFile::sendPicture(AVFrame* frame) {
  int result = avcodec_send_frame(video_, frame);
  if (result < 0) return fail("encoding", result);
  for (;;) {
    result = avcodec_receive_packet(video_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) return fail("encoding", result);
    packet_->dts = pictureDecodeTime(packetsWritten_++);
    av_packet_rescale_ts(packet_, video_->time_base, videoStream_->time_base);
    packet_->stream_index = videoStream_->index;
    result = av_interleaved_write_frame(container_, packet_);
    if (result < 0) return fail("writing", result);
  }
  return true;
}

bool VideoFile::encodePicture(int slot) {
  const auto start = std::chrono::steady_clock::now();
  const int64_t index = format_.firstPicture + picturesEncoded_;
  if (picturesEncoded_ > 0 && index % segmentPictures(format_.framesPerSecond) == 0) {
    // A new segment: the encoder so far is drained and a fresh one starts
    // (the same settings give the same stream headers).
    if (!sendPicture(nullptr)) return false;
    avcodec_free_context(&video_);
    char why[kWhySize] = {};
    video_ = openPictureEncoder(format_, (container_->oformat->flags & AVFMT_GLOBALHEADER) != 0, why, kWhySize);
    if (video_ == nullptr) return fail("encoding", AVERROR(ENOMEM));
  }
  if (av_frame_make_writable(picture_) < 0) return fail("encoding", AVERROR(ENOMEM));
  // GL's rows run bottom-up: start at the last row and step backwards.
  const int stride = format_.width * 4;
  const uint8_t* source[1] = {pictures_[slot] + static_cast<size_t>(stride) * static_cast<size_t>(format_.height - 1)};
  const int sourceStride[1] = {-stride};
  sws_scale(converter_, source, sourceStride, 0, format_.height, picture_->data, picture_->linesize);
  picture_->pts = index;
  ++picturesEncoded_;
  const auto converted = std::chrono::steady_clock::now();
  const bool sent = sendPicture(picture_);
  std::lock_guard<std::mutex> hold(lock_);
  costs_.converting += std::chrono::duration<double, std::milli>(converted - start).count();
  costs_.encoding += msSince(converted);
  return sent;
}

bool VideoFile::encodeSound(const int16_t* samples, int frames) {
  const auto start = std::chrono::steady_clock::now();
  bool ok = true;
  if (samplesStream_ != nullptr) {
    ok = writeSamples(samples, frames);
  } else {
    const char* step = "";
    const int added = aac_.add(samples, frames, &step);
    if (added < 0) ok = fail(step, added);
  }
  const double ms = msSince(start);
  std::lock_guard<std::mutex> hold(lock_);
  costs_.encoding += ms;
  return ok;
}

// A part's sound: the samples as they are, little-endian.
bool VideoFile::writeSamples(const int16_t* samples, int frames) {
  if (av_new_packet(packet_, frames * 4) < 0) return fail("writing", AVERROR(ENOMEM));
  for (int i = 0; i < 2 * frames; ++i) {
    const auto v = static_cast<uint16_t>(samples[i]);
    packet_->data[2 * i] = static_cast<uint8_t>(v & 0xff);
    packet_->data[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  packet_->pts = packet_->dts = samplesWritten_;
  packet_->duration = frames;
  packet_->flags |= AV_PKT_FLAG_KEY;
  samplesWritten_ += frames;
  av_packet_rescale_ts(packet_, AVRational{1, format_.soundRate}, samplesStream_->time_base);
  packet_->stream_index = samplesStream_->index;
  const int result = av_interleaved_write_frame(container_, packet_);
  if (result < 0) return fail("writing", result);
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
  if (worker_.joinable()) worker_.join();
  if (!finished_) abandon();
  sws_freeContext(converter_);
  av_frame_free(&picture_);
  av_packet_free(&packet_);
  avcodec_free_context(&video_);
  if (container_ != nullptr) {
    if (container_->pb != nullptr) avio_closep(&container_->pb);
    avformat_free_context(container_);
  }
  for (unsigned char* slot : pictures_)
    if (slot != nullptr) TRACKED_FREE(slot);
  for (Job& job : jobs_)
    if (job.sound != nullptr) TRACKED_FREE(job.sound);
}

}  // namespace

bool videoFormatAccepted(const ExportFormat& format, char* why, int whySize) {
  // An odd size is refused by the sink's own open, with the file's name.
  if (format.width % 2 != 0 || format.height % 2 != 0) return true;
  av_log_set_level(AV_LOG_QUIET);
  AVCodecContext* encoder = openPictureEncoder(format, true, why, whySize);
  const bool accepted = encoder != nullptr;
  avcodec_free_context(&encoder);
  return accepted;
}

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
