// SPDX-License-Identifier: GPL-2.0-or-later
// The join that puts the parts of a split export back into one file. The
// pictures' packets are copied as they
// are (every part starts a fresh encoder segment, as the one-process
// export does at the same picture); the sound, kept in the parts as plain
// samples, goes through the same AAC track a one-process export uses.
extern "C" {
#include <libavutil/mathematics.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "export/export_local.h"
#include "export/video_tracks.h"

namespace {

// Joins in three steps: open every part and read its label, check that the labels make up one
// complete export, then write the parts out in the order of their ranges. Nothing is created on
// disk before the checks have passed. A step returns 0 to go on, 1 for a failed read or write and
// 2 for parts that do not fit, with the reason already in `why`, and the first nonzero status
// stops the rest. The output takes the target's name only as the last act.
constexpr int kPathSize = 4096;

// `name` is borrowed from the caller, while `file` is owned and released by closeParts(). A stream
// index of -1 means not found.
struct Part {
  const char* name = nullptr;
  AVFormatContext* file = nullptr;
  PartLabel label;
  int video = -1, sound = -1;
};

void closeParts(std::vector<Part>& parts) {
  // Parts that were never opened still hold a null `file`, which avformat_close_input accepts, so
  // this also serves after an early refusal.
  for (Part& p : parts) avformat_close_input(&p.file);
}

// Returns `status` unchanged, so a caller can refuse in a single return. `format` may hold at most
// three %s; those it does not use stay "".
int refuse(char* why, int whySize, int status, const char* format, const char* a, const char* b = "",
           const char* c = "") {
  char line[1024];
  std::snprintf(line, sizeof line, format, a, b, c);
  sayWhy(why, whySize, "cannot join: %s", line);
  return status;
}

int openPart(const char* name, Part* p, char* why, int whySize) {
  p->name = name;
  const int opened = avformat_open_input(&p->file, name, nullptr, nullptr);
  // Data that is no known container counts as a wrong part (2); a file that cannot be opened for
  // another reason is a read failure (1).
  if (opened == AVERROR_INVALIDDATA) return refuse(why, whySize, 2, "%s is not a part made with --part", name);
  if (opened < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(opened, text, sizeof text);
    return refuse(why, whySize, 1, "cannot read %s: %s", name, text);
  }
  const AVDictionaryEntry* tag = av_dict_get(p->file->metadata, kPartTag, nullptr, 0);
  // A missing tag is passed on as null, which parsePartLabel refuses like a malformed label.
  if (!parsePartLabel(tag != nullptr ? tag->value : nullptr, &p->label))
    return refuse(why, whySize, 2, "%s is not a part made with --part", name);
  for (unsigned i = 0; i < p->file->nb_streams; ++i) {
    const AVCodecParameters* c = p->file->streams[i]->codecpar;
    if (c->codec_type == AVMEDIA_TYPE_VIDEO && c->codec_id == AV_CODEC_ID_H264) p->video = static_cast<int>(i);
    // Only 16-bit little-endian stereo will do, because copy() takes the packet bytes apart as
    // such.
    if (c->codec_type == AVMEDIA_TYPE_AUDIO && c->codec_id == AV_CODEC_ID_PCM_S16LE && c->ch_layout.nb_channels == 2)
      p->sound = static_cast<int>(i);
  }
  if (p->video < 0 || p->sound < 0) return refuse(why, whySize, 2, "%s is not a part made with --part", name);
  return 0;
}

// Why part `b` does not belong with part `a` ("" when it does).
void difference(const PartLabel& a, const PartLabel& b, char* out, int outSize) {
  // An empty `out` is the sign of a match. Otherwise only the first mismatch is told, in the order
  // tested.
  out[0] = '\0';
  if (a.width != b.width || a.height != b.height)
    std::snprintf(out, static_cast<size_t>(outSize), "%dx%d, not %dx%d", b.width, b.height, a.width, a.height);
  else if (a.framesPerSecond != b.framesPerSecond)
    std::snprintf(out, static_cast<size_t>(outSize), "%d frames a second, not %d", b.framesPerSecond,
                  a.framesPerSecond);
  else if (a.quality != b.quality)
    std::snprintf(out, static_cast<size_t>(outSize), "--crf %d, not %d", b.quality, a.quality);
  else if (a.total != b.total)
    std::snprintf(out, static_cast<size_t>(outSize), "%ld pictures in all, not %ld", b.total, a.total);
  else if (a.parts != b.parts)
    std::snprintf(out, static_cast<size_t>(outSize), "one of %d parts, not %d", b.parts, a.parts);
  else if (a.show != b.show)
    std::snprintf(out, static_cast<size_t>(outSize), "another show or start");
}

// The parts in order, each range following the one before: 0, or the
// refusal.
int orderParts(std::vector<Part>& parts, std::vector<Part*>* ordered, char* why, int whySize) {
  // The first part named sets the terms for the others, so `parts` must not be empty. Its count
  // sizes the table.
  const PartLabel& first = parts[0].label;
  ordered->assign(static_cast<size_t>(first.parts), nullptr);
  for (Part& p : parts) {
    char reason[160];
    difference(first, p.label, reason, sizeof reason);
    if (reason[0] != '\0')
      return refuse(why, whySize, 2, "%s belongs to another export than %s (%s)", p.name, parts[0].name, reason);
    // Part 3 of 4 goes to slot 2. The index stays inside the table because parsing held `part` to
    // 1..`parts`, and difference() has just found `parts` equal to the first label's.
    Part*& slot = (*ordered)[static_cast<size_t>(p.label.part - 1)];
    if (slot != nullptr) {
      char which[32];
      std::snprintf(which, sizeof which, "%d/%d", p.label.part, p.label.parts);
      return refuse(why, whySize, 2, "%s and %s are both part %s", slot->name, p.name, which);
    }
    slot = &p;
  }
  // Ranges exclude their end, so each must start at the last one's `end`. With 0-240 and 240-480
  // of 480, `next` goes 0, 240, 480; a gap or an overlap breaks the chain.
  long next = 0;
  for (int k = 0; k < first.parts; ++k) {
    const Part* p = (*ordered)[static_cast<size_t>(k)];
    char which[32];
    std::snprintf(which, sizeof which, "%d/%d", k + 1, first.parts);
    if (p == nullptr) return refuse(why, whySize, 2, "part %s is missing", which);
    if (p->label.first != next) return refuse(why, whySize, 2, "%s does not start where part %s ends", p->name, which);
    next = p->label.end;
  }
  if (next != first.total) return refuse(why, whySize, 2, "the parts end before the export does", "");
  return 0;
}

// Call open() once, copy() for each part in range order, then finish(). The picture count and the
// AAC track carry over from part to part, so the order of the copies matters.
class Joined {
 public:
  ~Joined() {
    av_packet_free(&packet_);
    if (container_ != nullptr) {
      // Freeing the context does not close its file, so that comes first. The scratch file goes
      // too unless finish() has renamed it.
      if (container_->pb != nullptr) avio_closep(&container_->pb);
      avformat_free_context(container_);
    }
    if (!finished_ && scratch_[0] != '\0') std::remove(scratch_);
  }

  int open(const char* target, const Part& model, char* why, int whySize) {
    target_ = target;
    kind_ = exportKindOf(target);
    fps_ = model.label.framesPerSecond;
    if (!makeScratch(target, false, scratch_, sizeof scratch_)) {
      // A failed makeScratch may leave a name in the buffer; clearing it keeps the destructor from
      // removing a file this object did not make.
      scratch_[0] = '\0';
      sayWhy(why, whySize, "cannot write %s: %s", target, std::strerror(errno));
      return 1;
    }
    packet_ = av_packet_alloc();
    if (packet_ == nullptr || !makeContainer(kind_, scratch_, &container_)) {
      sayWhy(why, whySize, "no memory to write %s", target);
      return 1;
    }
    video_ = avformat_new_stream(container_, nullptr);
    if (video_ == nullptr || avcodec_parameters_copy(video_->codecpar, model.file->streams[model.video]->codecpar) < 0) {
      sayWhy(why, whySize, "no memory to write %s", target);
      return 1;
    }
    // The tag belongs to the part's container; 0 lets the new container choose its own.
    video_->codecpar->codec_tag = 0;
    video_->codecpar->field_order = AV_FIELD_PROGRESSIVE;
    video_->time_base = AVRational{1, fps_};
    video_->avg_frame_rate = AVRational{fps_, 1};
    const int rate = model.file->streams[model.sound]->codecpar->sample_rate;
    // The sound track must be set up before the header is written, as the header describes every
    // stream.
    if (!aac_.open(container_, rate, why, whySize)) return 1;
    int result = avio_open(&container_->pb, scratch_, AVIO_FLAG_WRITE);
    if (result >= 0) result = writeContainerHeader(container_, kind_, model.label.total);
    if (result < 0) return failed(why, whySize, "cannot write", result);
    return 0;
  }

  int copy(const Part& part, char* why, int whySize) {
    const AVStream* in = part.file->streams[part.video];
    // Only the unit of the times is changed below. No offset is added, so a part's times must
    // already count from the start of the whole export.
    const AVRational inBase = in->time_base;
    for (;;) {
      int result = av_read_frame(part.file, packet_);
      if (result == AVERROR_EOF) return 0;
      if (result < 0) return failed(why, whySize, "cannot read", result, part.name);
      if (packet_->stream_index == part.video) {
        // Back to whole pictures (Matroska keeps milliseconds), decode
        // times laid out as the one-process export lays them out.
        packet_->pts = av_rescale_q_rnd(packet_->pts, inBase, AVRational{1, fps_},
                                        static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        // Counts on across the parts. For the display time above, 33 ms at 60 frames a second is
        // 1.98, which rounds to picture 2.
        packet_->dts = pictureDecodeTime(pictures_++);
        packet_->duration = 1;
        // The container may have replaced the time base asked for in open() when its header was
        // written, so the stream's present one is used.
        av_packet_rescale_ts(packet_, AVRational{1, fps_}, video_->time_base);
        packet_->stream_index = video_->index;
        packet_->pos = -1;
        // This call takes over the packet's data and leaves the packet blank, which is why only
        // the other branches unref it.
        result = av_interleaved_write_frame(container_, packet_);
        if (result < 0) return failed(why, whySize, "writing", result);
      } else if (packet_->stream_index == part.sound) {
        // Two bytes a sample, low byte first, and two samples a stereo frame: 4096 bytes make 2048
        // samples, passed on as 1024 frames.
        std::vector<int16_t> samples(static_cast<size_t>(packet_->size / 2));
        for (size_t i = 0; i < samples.size(); ++i)
          samples[i] = static_cast<int16_t>(packet_->data[2 * i] | packet_->data[2 * i + 1] << 8);
        const char* step = "";
        result = aac_.add(samples.data(), static_cast<int>(samples.size() / 2), &step);
        av_packet_unref(packet_);
        if (result < 0) return failed(why, whySize, step, result);
      } else {
        av_packet_unref(packet_);
      }
    }
  }

  int finish(char* why, int whySize) {
    const char* step = "";
    // The sound still held by the encoder has to go out before the trailer closes the container.
    int result = aac_.finish(&step);
    if (result < 0) return failed(why, whySize, step, result);
    result = av_write_trailer(container_);
    // Buffered bytes may fail to reach the disk only at the close, so its result is checked before
    // the rename.
    if (result >= 0) result = avio_closep(&container_->pb);
    if (result < 0) return failed(why, whySize, "writing", result);
    if (std::rename(scratch_, target_) != 0) return failed(why, whySize, "cannot name", AVERROR(errno));
    finished_ = true;
    return 0;
  }

 private:
  int failed(char* why, int whySize, const char* what, int code, const char* name = nullptr) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    sayWhy(why, whySize, "%s %s: %s", what, name != nullptr ? name : target_, text);
    return 1;
  }

  const char* target_ = nullptr;
  ExportKind kind_ = ExportKind::kNone;
  int fps_ = 0;
  char scratch_[kPathSize] = {};
  AVFormatContext* container_ = nullptr;
  AVStream* video_ = nullptr;
  AacTrack aac_;
  AVPacket* packet_ = nullptr;
  int64_t pictures_ = 0;
  bool finished_ = false;
};

}  // namespace

int joinExportParts(const char* target, const char* const* names, int count, char* why, int whySize) {
  // Silences FFmpeg for the whole process; failures are told through `why` instead.
  av_log_set_level(AV_LOG_QUIET);
  std::vector<Part> parts(static_cast<size_t>(count));
  int status = 0;
  for (int i = 0; i < count && status == 0; ++i) status = openPart(names[i], &parts[static_cast<size_t>(i)], why, whySize);
  std::vector<Part*> ordered;
  if (status == 0) status = orderParts(parts, &ordered, why, whySize);
  if (status == 0) {
    // Scoped so that the output is closed, and removed if unfinished, before the parts are.
    Joined joined;
    status = joined.open(target, *ordered[0], why, whySize);
    for (size_t k = 0; k < ordered.size() && status == 0; ++k) status = joined.copy(*ordered[k], why, whySize);
    if (status == 0) status = joined.finish(why, whySize);
  }
  closeParts(parts);
  return status;
}
