// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/video_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>

namespace {

struct Decoder {
  AVCodecContext* context = nullptr;
  ~Decoder() { avcodec_free_context(&context); }
};

bool openDecoder(AVStream* stream, Decoder* d) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return false;
  d->context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(d->context, stream->codecpar);
  return avcodec_open2(d->context, codec, nullptr) == 0;
}

void keepPicture(const AVFrame* frame, VideoProbe* probe) {
  SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                                   frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  std::vector<uint8_t> rgb(static_cast<size_t>(frame->width) * frame->height * 3);
  uint8_t* planes[1] = {rgb.data()};
  const int strides[1] = {frame->width * 3};
  sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(sws);
  probe->pictures.push_back(std::move(rgb));
}

// Planar float (AAC) or interleaved 16-bit (a WAV file's PCM) as floats.
float sampleOf(const AVFrame* frame, int i, int c, int channels) {
  if (frame->format == AV_SAMPLE_FMT_FLTP) return reinterpret_cast<const float*>(frame->data[c])[i];
  if (frame->format == AV_SAMPLE_FMT_S16)
    return reinterpret_cast<const int16_t*>(frame->data[0])[i * channels + c] * (1.0f / 32768.0f);
  return 0.0f;
}

void keepSound(const AVFrame* frame, VideoProbe* probe) {
  const int channels = frame->ch_layout.nb_channels;
  for (int i = 0; i < frame->nb_samples; ++i)
    for (int c = 0; c < channels; ++c) probe->sound.push_back(sampleOf(frame, i, c, channels));
}

double secondsOf(int64_t time, AVRational base) {
  return time == AV_NOPTS_VALUE ? NAN : static_cast<double>(time) * av_q2d(base);
}

void drain(Decoder& d, AVFrame* frame, const AVStream* stream, bool video, VideoProbe* probe) {
  while (avcodec_receive_frame(d.context, frame) == 0) {
    double& first = video ? probe->firstPictureTime : probe->firstSoundTime;
    if (std::isnan(first)) first = secondsOf(frame->best_effort_timestamp, stream->time_base);
    if (video)
      keepPicture(frame, probe);
    else
      keepSound(frame, probe);
  }
}

}  // namespace

VideoProbe probeVideo(const std::string& path) {
  VideoProbe probe;
  AVFormatContext* file = nullptr;
  if (avformat_open_input(&file, path.c_str(), nullptr, nullptr) != 0) {
    probe.error = "cannot open " + path;
    return probe;
  }
  avformat_find_stream_info(file, nullptr);
  probe.opened = true;
  int videoIndex = -1, soundIndex = -1;
  Decoder video, sound;
  for (unsigned i = 0; i < file->nb_streams; ++i) {
    AVStream* s = file->streams[i];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      ++probe.videoStreams;
      videoIndex = static_cast<int>(i);
      probe.videoCodec = avcodec_get_name(s->codecpar->codec_id);
      probe.width = s->codecpar->width;
      probe.height = s->codecpar->height;
      probe.framesPerSecond = av_q2d(s->avg_frame_rate);
      probe.videoStart = secondsOf(s->start_time, s->time_base);
      if (!openDecoder(s, &video)) probe.error = "no video decoder";
    } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      ++probe.soundStreams;
      soundIndex = static_cast<int>(i);
      probe.soundCodec = avcodec_get_name(s->codecpar->codec_id);
      probe.soundRate = s->codecpar->sample_rate;
      probe.soundChannels = s->codecpar->ch_layout.nb_channels;
      probe.soundStart = secondsOf(s->start_time, s->time_base);
      if (!openDecoder(s, &sound)) probe.error = "no sound decoder";
    }
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  while (av_read_frame(file, packet) == 0) {
    if (packet->stream_index == videoIndex && video.context != nullptr) {
      avcodec_send_packet(video.context, packet);
      drain(video, frame, file->streams[videoIndex], true, &probe);
    } else if (packet->stream_index == soundIndex && sound.context != nullptr) {
      avcodec_send_packet(sound.context, packet);
      drain(sound, frame, file->streams[soundIndex], false, &probe);
    }
    av_packet_unref(packet);
  }
  if (video.context != nullptr) {
    avcodec_send_packet(video.context, nullptr);
    drain(video, frame, file->streams[videoIndex], true, &probe);
  }
  if (sound.context != nullptr) {
    avcodec_send_packet(sound.context, nullptr);
    drain(sound, frame, file->streams[soundIndex], false, &probe);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&file);
  return probe;
}

double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 255.0;
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  return sum / static_cast<double>(a.size());
}
