// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/video_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Decodes a media file with FFmpeg and gathers what it finds in one VideoProbe. probeVideo notes
// each stream's parameters and opens its decoder, then feeds the packets in file order; after each
// one drain takes the finished frames and passes them to keepPicture or keepSound, which append
// copies to the probe. A null packet at the end brings out the frames a decoder still holds.
// readLayout then reads the same file again as plain bytes for the order of its parts. Decoder
// owns its codec context and frees it on every way out.
struct Decoder {
  AVCodecContext* context = nullptr;
  ~Decoder() { avcodec_free_context(&context); }
};

bool openDecoder(AVStream* stream, Decoder* d) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  // The context stays null here, and probeVideo tests for that before it sends packets.
  if (codec == nullptr) return false;
  d->context = avcodec_alloc_context3(codec);
  // Has to come before the open: the parameters carry the setup data that a decoder may need from
  // the container, such as H.264 parameter sets in MP4.
  avcodec_parameters_to_context(d->context, stream->codecpar);
  return avcodec_open2(d->context, codec, nullptr) == 0;
}

uint64_t bigEndian(const std::string& bytes, size_t at, int count) {
  uint64_t value = 0;
  // The cast keeps bytes from 0x80 up from being sign-extended over the higher bits. Bytes 00 00
  // 01 08 give 264. Callers check that the range lies inside the string, and count is at most 8.
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Walks MP4 boxes in [begin, end): the top level's names, and whether a
// track holds an edit box.
void walkBoxes(const std::string& bytes, size_t begin, size_t end, int depth, VideoProbe* probe) {
  size_t at = begin;
  while (at + 8 <= end) {
    uint64_t size = bigEndian(bytes, at, 4);
    const std::string type = bytes.substr(at + 4, 4);
    size_t header = 8;
    // A size of 1 means that the real size follows the type as 64 bits, making the header 16
    // bytes; 0 means that the box runs to the end.
    if (size == 1 && at + 16 <= end) {
      size = bigEndian(bytes, at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = end - at;
    }
    // A box smaller than its own header or reaching past its parent ends the walk; a size below 8
    // would otherwise lead to reading from the middle of a header.
    if (size < header || at + size > end) return;
    if (depth == 0) probe->topBoxes.push_back(type);
    if (type == "edts" || type == "elst") probe->editList = true;
    // Only these two are entered. Other boxes are stepped over whole, so media data is not
    // mistaken for boxes.
    if (type == "moov" || type == "trak") walkBoxes(bytes, at + header, at + size, depth + 1, probe);
    at += size;
  }
}

void readLayout(const std::string& path, VideoProbe* probe) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() >= 8 && bytes.compare(4, 4, "ftyp") == 0) {
    walkBoxes(bytes, 0, bytes.size(), 0, probe);
    return;
  }
  // Matroska: the first Cues and Cluster element IDs.
  const size_t cues = bytes.find("\x1c\x53\xbb\x6b"), cluster = bytes.find("\x1f\x43\xb6\x75");
  // A missing ID is npos, the largest value, so without the test on cluster a file with Cues alone
  // would count as having them first.
  probe->cuesBeforeClusters = cues != std::string::npos && cluster != std::string::npos && cues < cluster;
}

void keepPicture(const AVFrame* frame, VideoProbe* probe) {
  probe->pictureTypes += av_get_picture_type_char(frame->pict_type);
  // Same size on both sides: only the pixel format is converted.
  SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                                   frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  // Rows are packed without padding, so a 4x2 picture takes 24 bytes and meanDifference can
  // compare two pictures byte by byte. The source rows may be padded, which linesize accounts for.
  std::vector<uint8_t> rgb(static_cast<size_t>(frame->width) * frame->height * 3);
  uint8_t* planes[1] = {rgb.data()};
  const int strides[1] = {frame->width * 3};
  sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(sws);
  probe->pictures.push_back(std::move(rgb));
}

// Planar float (AAC) or interleaved 16-bit (a WAV file's PCM) as floats.
float sampleOf(const AVFrame* frame, int i, int c, int channels) {
  // Planar sound has one plane per channel. Interleaved sound is all in plane 0, where sample 5 of
  // channel 1 in stereo is entry 11; 16384 becomes 0.5. Other formats give zeros, which keeps the
  // sample count right.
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
  // One packet may yield no frame, one or several. Taking all of them leaves the decoder ready to
  // accept the next packet. The frame is reused, since each receive releases its former contents.
  while (avcodec_receive_frame(d.context, frame) == 0) {
    double& first = video ? probe->firstPictureTime : probe->firstSoundTime;
    // NaN stands for "not seen yet", so a first frame without a time leaves the place to the next
    // one.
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
  // Reads ahead to fill in what the header may lack, such as the average frame rate; av_read_frame
  // still delivers those packets afterwards.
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
      // FFmpeg gives null for a profile it cannot name, which a std::string must not be assigned.
      const char* profile = avcodec_profile_name(s->codecpar->codec_id, s->codecpar->profile);
      probe.videoProfile = profile != nullptr ? profile : "";
      const char* pixels = av_get_pix_fmt_name(static_cast<AVPixelFormat>(s->codecpar->format));
      probe.pixelFormat = pixels != nullptr ? pixels : "";
      probe.progressive = s->codecpar->field_order == AV_FIELD_PROGRESSIVE;
      if (!openDecoder(s, &video)) probe.error = "no video decoder";
    } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      ++probe.soundStreams;
      soundIndex = static_cast<int>(i);
      probe.soundCodec = avcodec_get_name(s->codecpar->codec_id);
      probe.soundRate = s->codecpar->sample_rate;
      probe.soundChannels = s->codecpar->ch_layout.nb_channels;
      probe.soundStart = secondsOf(s->start_time, s->time_base);
      const char* profile = avcodec_profile_name(s->codecpar->codec_id, s->codecpar->profile);
      probe.soundProfile = profile != nullptr ? profile : "";
      if (!openDecoder(s, &sound)) probe.error = "no sound decoder";
    }
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  while (av_read_frame(file, packet) == 0) {
    if (packet->stream_index == videoIndex) {
      // Time to picture number: pts 25600 at a time base of 1/12800 is 2 s, at 25 frames a second
      // picture 50. Rounding absorbs small errors in the product. This needs no decoder, only the
      // packet's flag.
      if ((packet->flags & AV_PKT_FLAG_KEY) != 0)
        probe.keyPackets.push_back(static_cast<int>(
            std::lround(packet->pts * av_q2d(file->streams[videoIndex]->time_base) * probe.framesPerSecond)));
    }
    if (packet->stream_index == videoIndex && video.context != nullptr) {
      avcodec_send_packet(video.context, packet);
      drain(video, frame, file->streams[videoIndex], true, &probe);
    } else if (packet->stream_index == soundIndex && sound.context != nullptr) {
      avcodec_send_packet(sound.context, packet);
      drain(sound, frame, file->streams[soundIndex], false, &probe);
    }
    // Each read hands over a new reference to the data, which has to be released before the packet
    // is reused.
    av_packet_unref(packet);
  }
  if (video.context != nullptr) {
    // With B pictures the decoder holds frames back to put them in order; without this the last
    // ones would be missing.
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
  readLayout(path, &probe);
  return probe;
}

double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Pictures that cannot be compared get the largest possible difference, so a check for a small
  // one fails. Otherwise {10, 20} against {13, 20} gives 3 / 2 = 1.5.
  if (a.size() != b.size() || a.empty()) return 255.0;
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  return sum / static_cast<double>(a.size());
}
