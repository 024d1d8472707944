#include "rtl/stream_format_tree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TBytes Stream(std::initializer_list<uint8_t> after_signature) {
  TBytes bytes(4 + after_signature.size());
  bytes[0] = 'T', bytes[1] = 'P', bytes[2] = 'F', bytes[3] = '0';
  std::copy(after_signature.begin(), after_signature.end(), bytes.begin() + 4);
  return bytes;
}

// A record without a class would, written again, read as the end of its list.
TEST(StreamFormatEdges, AComponentWithoutAClassIsMalformed) {
  TStreamComponent root;
  EXPECT_FALSE(LoadStreamTree(Stream({0xF0, 0, 0, 0, 0}), root));
  // The same as a child of a valid root.
  EXPECT_FALSE(LoadStreamTree(Stream({1, 'A', 0, 0, 0xF0, 0, 0, 0, 0, 0}), root));
  EXPECT_TRUE(LoadStreamTree(Stream({1, 'A', 0, 0, 1, 'B', 0, 0, 0, 0}), root));
  EXPECT_EQ(root.Children.size(), 1u);
}

// A first byte from 0xF0 up is a prefix, so a long class name must come back behind one.
TEST(StreamFormatEdges, LongClassNamesSurviveARoundTrip) {
  TStreamComponent root;
  root.ClassName = std::string(0xF5, 'C');
  root.Name = "N";
  const TBytes bytes = SaveStreamTree(root);
  TStreamComponent back;
  ASSERT_TRUE(LoadStreamTree(bytes, back));
  EXPECT_EQ(back.ClassName, root.ClassName);
  EXPECT_EQ(back.Name, "N");
  EXPECT_EQ(SaveStreamTree(back), bytes);
}

} // namespace
