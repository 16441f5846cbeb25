// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/video_tracks.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cstdio>

#include "export/export_local.h"

bool makeContainer(ExportKind kind, const char* name, AVFormatContext** out) {
  const char* muxer = kind == ExportKind::kMp4 ? "mp4" : "matroska";
  return avformat_alloc_output_context2(out, nullptr, muxer, name) >= 0 && *out != nullptr;
}

int writeContainerHeader(AVFormatContext* container, ExportKind kind, long frames) {
  AVDictionary* options = nullptr;
  // The pictures' timestamps are laid out to start at 0 in both streams:
  // nothing is shifted.
  container->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
  if (kind == ExportKind::kMp4) {
    // The index before the media data (a second pass at the end), the
    // B-frames' reordering as negative composition offsets instead of an
    // edit list, and the part tags kept.
    av_dict_set(&options, "movflags", "+faststart+negative_cts_offsets+use_metadata_tags", 0);
    av_dict_set(&options, "use_editlist", "0", 0);
  } else {
    // Room for the cues after the header: a cue for each key frame.
    char room[32];
    std::snprintf(room, sizeof room, "%ld", 4096 + (frames / 5 + 1) * 24);
    av_dict_set(&options, "reserve_index_space", room, 0);
  }
  const int result = avformat_write_header(container, &options);
  av_dict_free(&options);
  return result;
}

AVCodecContext* openPictureEncoder(const ExportFormat& format, bool globalHeader, char* why, int whySize) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) {
    sayWhy(why, whySize, "this system's FFmpeg has no H.264 encoder (libx264)");
    return nullptr;
  }
  AVCodecContext* video = avcodec_alloc_context3(codec);
  if (video == nullptr) {
    sayWhy(why, whySize, "no memory for the H.264 encoder");
    return nullptr;
  }
  const PeakRate peak = peakRateFor(format.width, format.height, format.framesPerSecond);
  const int gop = groupOfPictures(format.framesPerSecond);
  video->width = format.width;
  video->height = format.height;
  video->time_base = AVRational{1, format.framesPerSecond};
  video->framerate = AVRational{format.framesPerSecond, 1};
  video->pix_fmt = AV_PIX_FMT_YUV420P;
  video->field_order = AV_FIELD_PROGRESSIVE;
  video->gop_size = gop;
  video->keyint_min = gop;
  video->max_b_frames = 2;
  // One encoder thread: with frame threads x264's choices depend on the
  // thread count and, under the peak-rate control, on which frames the
  // threads happen to have finished, and the same export must give the
  // same bytes on every machine and under any load. The encoder runs
  // beside the drawing; at 1920x1080 it keeps up with llvmpipe.
  video->thread_count = 1;
  video->rc_max_rate = static_cast<int64_t>(peak.maxKbits) * 1000;
  video->rc_buffer_size = peak.bufferKbits * 1000;
  if (globalHeader) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(video->priv_data, "preset", "superfast", 0);
  av_opt_set(video->priv_data, "profile", "high", 0);
  av_opt_set_double(video->priv_data, "crf", format.quality, 0);
  // Key frames at the fixed spacing only, always two B-frames, no
  // pyramid, closed groups; the lookahead in step with the encoder.
  char params[192];
  std::snprintf(params, sizeof params,
                "scenecut=0:b-adapt=0:b-pyramid=none:open-gop=0:sync-lookahead=0:keyint=%d:min-keyint=%d", gop, gop);
  av_opt_set(video->priv_data, "x264-params", params, 0);
  const int opened = avcodec_open2(video, codec, nullptr);
  if (opened < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(opened, text, sizeof text);
    sayWhy(why, whySize, "the H.264 encoder refused %dx%d at %d frames per second: %s", format.width, format.height,
           format.framesPerSecond, text);
    avcodec_free_context(&video);
    return nullptr;
  }
  return video;
}

// ---------------------------------------------------------------- sound

AacTrack::~AacTrack() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
}

bool AacTrack::open(AVFormatContext* container, int rate, char* why, int whySize) {
  container_ = container;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) {
    sayWhy(why, whySize, "this system's FFmpeg has no AAC encoder");
    return false;
  }
  codec_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (codec_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
    sayWhy(why, whySize, "no memory for the AAC encoder");
    return false;
  }
  codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  codec_->sample_rate = rate;
  codec_->profile = FF_PROFILE_AAC_LOW;
  av_channel_layout_default(&codec_->ch_layout, 2);
  codec_->bit_rate = 192000;
  codec_->time_base = AVRational{1, rate};
  if ((container->oformat->flags & AVFMT_GLOBALHEADER) != 0) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(codec_, codec, nullptr);
  if (opened < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(opened, text, sizeof text);
    sayWhy(why, whySize, "the AAC encoder refused %d Hz stereo: %s", rate, text);
    return false;
  }
  stream_ = avformat_new_stream(container, nullptr);
  if (stream_ == nullptr) {
    sayWhy(why, whySize, "no memory for the sound stream");
    return false;
  }
  stream_->time_base = codec_->time_base;
  avcodec_parameters_from_context(stream_->codecpar, codec_);
  // The priming is part of the stream: no decoder is told to drop it.
  stream_->codecpar->initial_padding = 0;
  toSkip_ = codec_->initial_padding;
  frame_->format = codec_->sample_fmt;
  frame_->nb_samples = codec_->frame_size;
  frame_->sample_rate = rate;
  av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
  if (av_frame_get_buffer(frame_, 0) < 0) {
    sayWhy(why, whySize, "no memory for the AAC encoder");
    return false;
  }
  return true;
}

int AacTrack::send(AVFrame* frame, const char** step) {
  int result = avcodec_send_frame(codec_, frame);
  if (result < 0) {
    *step = "encoding";
    return result;
  }
  for (;;) {
    result = avcodec_receive_packet(codec_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
    if (result < 0) {
      *step = "encoding";
      return result;
    }
    // The encoder dates its first packet back by the priming; the priming
    // stands for the skipped samples instead, so the first packet is at 0.
    packet_->pts += codec_->initial_padding;
    packet_->dts += codec_->initial_padding;
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    result = av_interleaved_write_frame(container_, packet_);
    if (result < 0) {
      *step = "writing";
      return result;
    }
  }
}

int AacTrack::add(const int16_t* samples, int frames, const char** step) {
  for (int i = 0; i < frames; ++i) {
    if (toSkip_ > 0) {
      --toSkip_;
      continue;
    }
    if (filled_ == 0 && av_frame_make_writable(frame_) < 0) {
      *step = "encoding";
      return AVERROR(ENOMEM);
    }
    reinterpret_cast<float*>(frame_->data[0])[filled_] = samples[2 * i] * (1.0f / 32768.0f);
    reinterpret_cast<float*>(frame_->data[1])[filled_] = samples[2 * i + 1] * (1.0f / 32768.0f);
    if (++filled_ < codec_->frame_size) continue;
    const int sent = sendFilled(step);
    if (sent < 0) return sent;
  }
  return 0;
}

int AacTrack::sendFilled(const char** step) {
  frame_->nb_samples = filled_;
  frame_->pts = encoded_;
  encoded_ += filled_;
  filled_ = 0;
  return send(frame_, step);
}

int AacTrack::finish(const char** step) {
  if (filled_ > 0) {
    const int sent = sendFilled(step);
    if (sent < 0) return sent;
  }
  return send(nullptr, step);
}
