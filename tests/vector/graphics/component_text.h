#pragma once
// Writing a component as stream text and reading text back into one, for the value classes'
// streaming tests.

#include "rtl/event.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test_support {

inline std::string StreamText(TComponent &root) {
  TMemoryStream stream;
  TWriter writer(stream);
  EXPECT_TRUE(writer.WriteRootComponent(&root));
  std::string text;
  EXPECT_TRUE(ObjectBinaryToText(stream.Bytes(), text));
  return text;
}

// Binary round trip: Root written, then read into Copy. False when the read did not finish.
inline bool CopyThroughStream(TComponent &root, TComponent &copy) {
  TMemoryStream stream;
  if (!TWriter(stream).WriteRootComponent(&root))
    return false;
  stream.SetPosition(0);
  TReader reader(stream);
  return reader.ReadRootComponent(&copy) == &copy && reader.Ok();
}

inline bool ReadText(const std::string &text, TComponent &root) {
  TBytes binary;
  if (!ObjectTextToBinary(text, binary))
    return false;
  TBytesStream stream(binary);
  TReader reader(stream);
  return reader.ReadRootComponent(&root) == &root && reader.Ok();
}

// Counts the change notifications of any object with an OnChange.
template <typename T> std::shared_ptr<int> CountChanges(T &object) {
  auto count = std::make_shared<int>(0);
  object.OnChange = TNotifyEvent::FromFunction([count](TObject *) { ++*count; });
  return count;
}

inline bool Contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

} // namespace test_support
