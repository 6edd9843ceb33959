// SPDX-License-Identifier: Apache-2.0
// camscope-demo's sources: what a name is found to be, the scene, pictures, image sequences,
// clips and streams as the loop reads them; and text from outside made safe for a message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "demo/clip_camera.hpp"
#include "demo/demo_source.hpp"
#include "demo/picture_camera.hpp"
#include "demo/source_error.hpp"
#include "demo/source_kind.hpp"
#include "fake_desktop.hpp"
#include "quoted.hpp"

namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;

const std::string dir = ::testing::TempDir();
const cv::Scalar kColour(45, 102, 187);  // blue, green, red: its gray differs in either order

// Writes a JPEG of image whose EXIF orientation says: turn it 90 degrees clockwise to view it.
void write_turned_jpeg(const std::string& path, const cv::Mat& image) {
  std::vector<uchar> jpeg;
  cv::imencode(".jpg", image, jpeg);
  // After the start marker, an APP1 segment: "Exif", a little-endian TIFF header, and one entry:
  // tag 0x112 (orientation), type SHORT, count 1, value 6.
  const uchar exif[] = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1,
                        0,    0x12, 1, 3,  0,   1,   0,   0,   0, 6, 0,   0,   0,  0, 0, 0, 0};
  jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
}

// Writes a lossless clip of one frame of each colour at rate frames a second.
void write_clip(const std::string& path, double rate, const std::vector<cv::Scalar>& colours) {
  cv::VideoWriter writer(path, cv::VideoWriter::fourcc('F', 'F', 'V', '1'), rate, {16, 8});
  for (const cv::Scalar& colour : colours)
    writer << solid(colour, {16, 8});
}

// The frames the loop reads from camera: n reads through the loop's own reader.
std::vector<cv::Mat> read_through_loop(cv::VideoCapture& camera, int n) {
  Watchdog watchdog;
  std::vector<cv::Mat> frames(n);
  for (cv::Mat& frame : frames)
    read_frame(camera, frame, ReadPolicy{}, watchdog);
  return frames;
}

// Catches a scene that stands still (its motion window dark), or comes faster or slower than 30
// frames a second (12 frames take 0.37 s); a picture shown sideways (its EXIF orientation ignored)
// or served other than 30 times a second; a clip not played from its first frame, not started
// again after its end, or played faster or slower than its own rate (25 a second: 12 frames take
// 0.44 s); a rate of 0.1 or 240 a second not taken as the clip's own; a video of one frame that
// is not shown over and over; and a clip with no frame reaching the loop instead of a clear
// refusal. The clips' codec is lossless.
TEST(Demo, TheSceneMovesAndPicturesComeUprightAndClipsAtTheirOwnRate) {
  Watchdog watchdog;
  const auto run_source = [&](const std::optional<std::string>& name, FakeDesktop& windows) {
    const DemoSource source = open_demo_source(name, watchdog);
    windows.keys = {-1, -1, 'q'};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_frame_loop(*source.camera, windows, windows.out, source.policy, watchdog), 0);
    return std::chrono::steady_clock::now() - start;
  };
  FakeDesktop scene;
  const auto scene_took = run_source(std::nullopt, scene);
  EXPECT_GE(scene_took, milliseconds(11 * 33));
  EXPECT_LT(scene_took, milliseconds(20 * 33));  // room for a slow build, not for half the rate
  EXPECT_GT(cv::countNonZero(scene.shown.at(20).second > 64), 50);  // far above the noise's

  write_turned_jpeg(dir + "turned.jpg", solid(kColour, {6, 2}));
  EXPECT_EQ(open_demo_source(dir + "turned.jpg", watchdog).policy.frame_interval,
            std::chrono::nanoseconds(33333333));
  PictureCamera picture(dir + "turned.jpg", false, watchdog);
  EXPECT_EQ(read_through_loop(picture, 2)[1].size(), cv::Size(2, 6));

  const std::vector<cv::Scalar> colours = {{10, 50, 200}, {90, 130, 140}, {170, 210, 80}};
  write_clip(dir + "clip.avi", 25, colours);
  write_clip(dir + "slow.avi", 0.1, {kColour});
  write_clip(dir + "fast.avi", 240, {kColour, kColour});
  write_clip(dir + "empty.avi", 25, {});
  EXPECT_EQ(open_demo_source(dir + "slow.avi", watchdog).policy.frame_interval,
            std::chrono::seconds(10));
  EXPECT_EQ(open_demo_source(dir + "fast.avi", watchdog).policy.frame_interval,
            std::chrono::nanoseconds(4166667));
  DemoSource still = open_demo_source(dir + "slow.avi", watchdog);
  for (const cv::Mat& frame : read_through_loop(*still.camera, 3))
    EXPECT_TRUE(same(frame, solid(kColour, {16, 8})));
  EXPECT_THROW(open_demo_source(dir + "empty.avi", watchdog), SourceError);
  FakeDesktop windows;
  const auto clip_took = run_source(dir + "clip.avi", windows);
  EXPECT_GE(clip_took, milliseconds(11 * 40));
  EXPECT_LT(clip_took, milliseconds(20 * 40));
  // Iteration n begins with frame 4n of the endless clip, that is frame n of the file.
  for (size_t n = 0; n < 3; n++)
    EXPECT_TRUE(same(windows.shown.at(7 * n).second, solid(colours[n], {16, 8}))) << n;
}

// Everything written to standard error while call runs.
std::string standard_error_of(const std::function<void()>& call) {
  const std::string path = dir + "stderr.txt";
  const int saved = dup(STDERR_FILENO);
  FILE* file = std::fopen(path.c_str(), "w");
  (void)dup2(fileno(file), STDERR_FILENO);
  call();
  (void)std::fflush(stderr);
  (void)dup2(saved, STDERR_FILENO);
  (void)close(saved);
  (void)std::fclose(file);
  std::ifstream written(path);
  return std::string(std::istreambuf_iterator<char>(written), {});
}

// Catches a sequence handed to a decoder that assumes one size for all its pictures (a crash) or
// one form (gray, alpha and 16-bit pictures shown wrongly), not played again from its first file,
// or not from file 1 when there is no file 0; float pictures (TIFF, EXR) not stretched from 0..1
// to 0..255; and a picture that declares more pixels than camscope analyses decoded before it is
// refused, or refused without its size and the limit, or with a decoder's line on the terminal.
// Each picture's gray differs if its channels were swapped.
TEST(Demo, SequencesAndPicturesOfEveryFormComeInTrueColour) {
  Watchdog watchdog;
  const cv::Mat colour = solid(kColour, {6, 4});
  cv::Mat alpha;
  cv::cvtColor(colour, alpha, cv::COLOR_BGR2BGRA);
  cv::imwrite(dir + "seq_001.png", colour);
  cv::imwrite(dir + "seq_002.png", solid(102, {3, 2}, CV_8UC1));
  cv::imwrite(dir + "seq_003.png", alpha);
  cv::imwrite(dir + "seq_004.png", solid(kColour * 256 + cv::Scalar::all(200), {3, 2}, CV_16UC3));
  PictureCamera sequence(dir + "seq_%03d.png", true, watchdog);
  const std::vector<cv::Mat> frames = read_through_loop(sequence, 5);
  const cv::Mat expected[] = {colour, solid(cv::Scalar::all(102), {3, 2}), colour,
                              solid(kColour, {3, 2}), colour};
  for (int n = 0; n < 5; n++)
    EXPECT_TRUE(same(frames[n], expected[n])) << n;
  for (const char* extension : {".tiff", ".exr"}) {
    // Uncompressed: OpenCV writes float TIFFs in a lossy encoding by default.
    cv::imwrite(dir + "float" + extension, solid(kColour / 255.0, {6, 4}, CV_32FC3),
                {cv::IMWRITE_TIFF_COMPRESSION, 1});
    PictureCamera floating(dir + "float" + extension, false, watchdog);
    EXPECT_TRUE(same(read_through_loop(floating, 1)[0], colour)) << extension;
  }
  // Headers that declare 30000 x 20000, 40000 x 40000 and 30000 x 30000 pixels, their data never
  // reached; Qt's reader knows the size of the first and the last, a JPEG whose frame header
  // stands behind a stray byte, which libjpeg skips with a warning of its own.
  std::vector<uchar> jpeg;
  cv::imencode(".jpg", colour, jpeg);
  const uchar frame_marker[] = {0xFF, 0xC0}, height_and_width[] = {0x75, 0x30, 0x75, 0x30};
  const auto frame_header =
      std::search(jpeg.begin(), jpeg.end(), std::begin(frame_marker), std::end(frame_marker));
  std::copy(std::begin(height_and_width), std::end(height_and_width), frame_header + 5);
  jpeg.insert(frame_header, 0);
  const std::pair<std::string, std::string> bombs[] = {
      {"huge.ppm", "P6\n30000 20000\n255\n\x01\x02\x03"},
      {"huge.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 40000 +X 40000\n\x01\x02\x03\x04"},
      {"huge.jpg", std::string(jpeg.begin(), jpeg.end())}};
  const std::string sizes[] = {"30000 x 20000 pixels (600.0 million), more than",
                               "more pixels than",
                               "30000 x 30000 pixels (900.0 million), more than"};
  for (int n = 0; n < 3; n++) {
    std::ofstream(dir + bombs[n].first, std::ios::binary) << bombs[n].second;
    const std::string written = standard_error_of([&] {
      try {
        PictureCamera huge(dir + bombs[n].first, false, watchdog);
        ADD_FAILURE() << bombs[n].first << " was taken";
      } catch (const SourceError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot play " + dir + bombs[n].first + ": it is a picture of " + sizes[n] +
                      " the 35.4 million (8192 x 4320) that camscope analyses");
      }
    });
    EXPECT_EQ(written, "") << bombs[n].first;
  }
}

// Catches FFmpeg's own lines about a damaged frame (its second JPEG cut short) on the terminal,
// at any level; and frames of a clip that changes size mid-way (an MJPEG camera's stream, here its
// JPEGs one after another, each size in its own colour) converted at the first one's size: a
// mosaic of leftover data, or a crash.
TEST(Demo, AClipWhoseFramesChangeSizeIsPlayedAtEachFramesOwnSize) {
  Watchdog watchdog;
  route_ffmpeg_log();
  const cv::Size sizes[] = {{8, 4}, {16, 8}, {8, 4}};
  const cv::Scalar colours[] = {kColour, {200, 60, 20}, kColour};
  std::ofstream stream(dir + "changes.mjpeg", std::ios::binary);
  for (int n = 0; n < 2; n++) {
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", solid(colours[n], sizes[n]), jpeg);
    stream.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  }
  stream.close();
  ClipCamera clip(dir + "changes.mjpeg", identify_source(dir + "changes.mjpeg"), watchdog);
  const std::vector<cv::Mat> frames = read_through_loop(clip, 3);
  std::vector<uchar> jpeg;
  cv::imencode(".jpg", solid(kColour, {64, 48}), jpeg);
  std::ofstream(dir + "damaged.mjpeg", std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()))
      .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size() - 40));
  ClipCamera damaged(dir + "damaged.mjpeg", identify_source(dir + "damaged.mjpeg"), watchdog);
  EXPECT_EQ(standard_error_of([&] { (void)read_through_loop(damaged, 4); }), "");
  for (int n = 0; n < 3; n++) {
    EXPECT_EQ(frames[n].size(), sizes[n]) << n;
    EXPECT_LE(cv::norm(frames[n], solid(colours[n], sizes[n]), cv::NORM_INF), 2) << n;  // JPEG's
  }
}

// Catches a stream frozen on one frame for good when the first read after it was connected anew
// fails (its second picture, written meanwhile, never shown), where a file of one frame is shown
// like a picture, from the frame it had when opened.
TEST(Demo, AStreamThatBreaksOffIsConnectedAnewAndKeepsPlaying) {
  Watchdog watchdog;
  const std::string path = dir + "live.avi";
  write_clip(path, 25, {kColour});
  ClipCamera stream(path, Source{SourceKind::kStream, false, ""}, watchdog);
  ClipCamera file(path, Source{SourceKind::kClip, true, ""}, watchdog);
  const cv::Mat first = solid(kColour, {16, 8}), second = solid(cv::Scalar(9, 9, 99), {16, 8});
  for (const cv::Mat& frame : read_through_loop(stream, 3))
    EXPECT_TRUE(same(frame, first));
  write_clip(dir + "next.avi", 25, {cv::Scalar(9, 9, 99)});
  ASSERT_EQ(std::rename((dir + "next.avi").c_str(), path.c_str()), 0);
  EXPECT_TRUE(same(read_through_loop(stream, 2)[1], second));
  EXPECT_TRUE(same(read_through_loop(file, 3)[2], first));
}

// Catches an empty name taken for the scene (a script's unset variable), a pattern's number
// formatted wrongly or taken as a printf format, a huge width building names of gigabytes, a
// sequence not found from file 1 to 4, a name quoted in some messages only, and a local file named
// as one of FFmpeg's protocols played as another file or standard input. (The real demo's test
// checks that each other kind of name is told apart.)
TEST(Demo, NamesAreFoundToBeWhatTheyAre) {
  std::ofstream(dir + "pic_002.png", std::ios::binary) << "not read";
  EXPECT_THAT(identify_source("").problem, HasSubstr("no name given"));
  EXPECT_EQ(first_sequence_index(dir + "pic_%03d.png"), 2);
  cv::imwrite(dir + "x\x1b.png", solid(kColour));  // named so in every message about it
  Watchdog watchdog;
  EXPECT_EQ(open_demo_source(dir + "x\x1b.png", watchdog).policy.camera_name,
            "$'" + dir + "x\\E.png'");
  // Local files named as FFmpeg's protocols are played as those files: not another file, not
  // standard input.
  write_clip(dir + "c.avi", 25, {cv::Scalar(9, 9, 99)});
  for (const std::string name : {"file:c.avi", "pipe:0"}) {
    write_clip(dir + "own.avi", 25, {kColour});
    ASSERT_EQ(std::rename((dir + "own.avi").c_str(), (dir + name).c_str()), 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_TRUE(same(read_through_loop(*open_demo_source(name, watchdog).camera, 1)[0],
                     solid(kColour, {16, 8})))
        << name;
  }
  EXPECT_EQ(sequence_file("f_%04d.png", 7), "f_0007.png");
  EXPECT_EQ(sequence_file("%u%%n", 7), "");
  EXPECT_EQ(sequence_file("f_%d_%n.png", 7), "");
  EXPECT_EQ(sequence_file("f_%99999999999999999999d", 1).size(), 2 + size_t(NAME_MAX));
}

// A server on 127.0.0.1 that answers its first connection with reply, or with nothing until the
// client leaves; its port.
int start_server(const std::string& reply, std::thread& thread) {
  const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), length), 0);
  EXPECT_EQ(listen(server, 4), 0);
  EXPECT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
  thread = std::thread([server, reply] {
    pollfd waiting{server, POLLIN, 0};
    const int client = poll(&waiting, 1, 10000) == 1 ? accept(server, nullptr, nullptr) : -1;
    char request[4096];
    (void)!read(client, request, sizeof request);
    pollfd closed{client, POLLIN, 0};  // silent: until the client gives up, 10 s at most
    if (reply.empty() && poll(&closed, 1, 10000) == 1) {
      (void)!read(client, request, sizeof request);
    }
    (void)!write(client, reply.data(), reply.size());
    (void)close(client);
    (void)close(server);
  });
  return ntohs(address.sin_port);
}

// Catches a stream's failure told by anything but FFmpeg's own reason (a refused port, an HTTP
// status, a name that cannot be looked up, a port read off a query), a password or token printed
// on the terminal, and a server that never answers not given up by FFmpeg itself at 5 s.
TEST(Demo, AStreamThatCannotBeOpenedIsToldByFfmpegsOwnReasonWithoutSecrets) {
  Watchdog watchdog;
  route_ffmpeg_log();
  std::thread server, silent;
  const std::string port =
      std::to_string(start_server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", server));
  const std::string silent_port = std::to_string(start_server("", silent));
  const std::pair<std::string, std::string> cases[] = {
      {"http://127.0.0.1:" + port + "/x?token=SECRET",
       "http://127.0.0.1:" + port + "/x?token=****: Server returned 404 Not Found"},
      {"rtsp://user:secret@127.0.0.1:1/live", "rtsp://****@127.0.0.1:1/live: Connection refused"},
      {"http://127.0.0.1:1?x=1", "http://127.0.0.1:1?x=****: Connection refused"},
      {"http://nosuch.invalid/",
       "http://nosuch.invalid/: Failed to resolve hostname nosuch.invalid"},
      {"http://127.0.0.1:" + silent_port + "/",
       "http://127.0.0.1:" + silent_port + "/: no frame came in 5."}};
  for (const auto& [url, expected] : cases) {
    try {
      ClipCamera clip(url, identify_source(url), watchdog);
      ADD_FAILURE() << url << " opened";
    } catch (const SourceError& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith("cannot play " + expected)) << url;
    }
  }
  server.join();
  silent.join();
}

// Catches a password, a percent-encoded one or a query's token left in a message, and an address
// cut beyond its secrets (its host, port, path or query names lost).
TEST(Demo, AddressesAreShownWithoutTheirSecrets) {
  const std::pair<std::string, std::string> cases[] = {
      {"rtsp://user:pa%40ss@[::1]:554/live", "rtsp://****@[::1]:554/live"},
      {"http://cam/v.mjpg?user=me&token=SECRET#top", "http://cam/v.mjpg?user=****&token=****#top"},
      {"srt://[fe80::1]:9000", "srt://[fe80::1]:9000"},
      {"film@home.mp4", "film@home.mp4"}};
  for (const auto& [name, shown] : cases)
    EXPECT_EQ(shown_name(name), shown);
}

// Catches a control character, an invalid byte or a C1 control copied into a message (a forged
// line, a terminal's title set, its screen cleared), a bidirectional override, line separator or
// zero-width character shown raw (a.exe shown as a.png), printable text quoted needlessly, an
// empty name shown as nothing, and quotes and backslashes left unescaped inside the quotes.
TEST(Quoted, TextFromOutsideCannotReachTheTerminalAsACommand) {
  const std::pair<std::string, std::string> cases[] = {
      {"holiday 2026 (été) 'final'.mp4", "holiday 2026 (été) 'final'.mp4"},
      {"x\x1b]0;pwned\a\x1b[2J.png", "$'x\\E]0;pwned\\a\\E[2J.png'"},
      {"a\nb\tc\rd", "$'a\\nb\\tc\\rd'"},
      {"it's\\\x7f", "$'it\\'s\\\\\\x7f'"},
      {"bad\xff\xc3(", "$'bad\\xff\\xc3('"},
      {"c1\xc2\x9b"
       "31m",
       "$'c1\\xc2\\x9b31m'"},
      {"\xed\xa0\x80 surrogate", "$'\\xed\\xa0\\x80 surrogate'"},
      {"a\u202egnp.exe", "$'a\\u202egnp.exe'"},
      {"line\u2028break\u200b\U000e0041", "$'line\\u2028break\\u200b\\U000e0041'"},
      {"", "''"}};
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(quoted(text), expected);
}

}  // namespace
