// Code page 936 on Windows' own converters: the client's texts convert to the bytes that
// WideCharToMultiByte(936) gives and back, and the client refuses exactly the byte values that
// MultiByteToWideChar(936) refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/WideText_win32.h"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Windows' own code page 936 bytes of a UTF-8 text.
std::string WindowsCp936(const std::string& utf8) {
  const std::wstring wide = WideFromUtf8(utf8);
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(936, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(936, 0, wide.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// True when Windows reads the bytes as code page 936 without an invalid character.
bool WindowsAccepts(const std::string& bytes) {
  return MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

// Texts the client stores, counts and shows: plates, the application title, messages.
const char* const kClientTexts[] = {
    "浙A12345",
    "京B9876学",
    "粤Z1234港",
    "沪AD12345",
    "KorvaneVandrel - 传统版",
    "日志路径错误，日志类对象不能被创建",
    "车牌号码格式不正确!",
    "登录密码不能为空且长度至少6位!",
    "请选择车型!\r\n\r\n拖挂轮轴和货厢结构为必填项!",
    "正在定位中...",
    "定位失败",
    "[代码:102]",
    "无法写入文件",
    "全国",
    "（全角）“引号”、顿号；￥100",
    "€",
};

class ClientTexts : public testing::TestWithParam<const char*> {};

TEST_P(ClientTexts, ConvertLikeWindowsAndBack) {
  const std::string text = GetParam();
  const std::string bytes = WindowsCp936(text);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(platform::Utf8ToCp936(text), bytes);
  EXPECT_EQ(platform::Cp936Length(text), bytes.size());
  EXPECT_EQ(platform::Cp936ToUtf8(bytes), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, ClientTexts, testing::ValuesIn(kClientTexts));

TEST(CodePage936OnWindows, APlateTakesEightBytes) {
  EXPECT_EQ(platform::Utf8ToCp936("浙A12345"),
            "\xD5\xE3"
            "A12345");
}

// One byte alone: ASCII and the euro sign 0x80 are characters, 0x81 to 0xFE are lead bytes
// without a trail byte and 0xFF is no character. 127 values are refused.
TEST(CodePage936OnWindows, SingleBytesRefusedAsWindowsRefusesThem) {
  int refused = 0;
  for (int value = 0; value < 256; ++value) {
    const std::string byte(1, static_cast<char>(value));
    const bool windows = WindowsAccepts(byte);
    const std::string read = platform::Cp936ToUtf8(byte);
    EXPECT_EQ(read != kReplacement, windows) << "byte " << value;
    EXPECT_EQ(windows, value < 0x81) << "byte " << value;
    refused += windows ? 0 : 1;
  }
  EXPECT_EQ(refused, 127);
}

// A lead byte followed by a byte that cannot trail it (0x00 to 0x3F, 0x7F, 0xFF: 66 values)
// becomes one replacement character, and the second byte is read on its own.
TEST(CodePage936OnWindows, TrailBytesRefusedAsWindowsRefusesThem) {
  for (const int lead : {0x81, 0xB0, 0xD6, 0xFE}) {
    int refused = 0;
    for (int trail = 0; trail < 256; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const bool structural = trail >= 0x40 && trail != 0x7F && trail != 0xFF;
      if (structural) continue;
      ++refused;
      EXPECT_FALSE(WindowsAccepts(pair)) << lead << " " << trail;
      EXPECT_EQ(platform::Cp936ToUtf8(pair),
                kReplacement + platform::Cp936ToUtf8(std::string(1, static_cast<char>(trail))))
          << lead << " " << trail;
    }
    EXPECT_EQ(refused, 66);
  }
}

// Every pair of a lead byte and a trail byte: the client reads the character Windows reads,
// and a replacement character where Windows refuses the pair.
TEST(CodePage936OnWindows, EveryDoubleBytePairReadsAsWindowsReadsIt) {
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      wchar_t wide[2] = {};
      const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, pair.data(), 2, wide, 2);
      // A refused pair: the lead byte is replaced and the trail byte read on its own.
      const std::string expected = n == 1
                                       ? Utf8FromWide(std::wstring(1, wide[0]))
                                       : kReplacement + platform::Cp936ToUtf8(std::string(1, static_cast<char>(trail)));
      EXPECT_EQ(platform::Cp936ToUtf8(pair), expected) << std::hex << lead << " " << trail;
    }
  }
}

}  // namespace
