/*
 * Keeps one binary component stream per form class and builds forms from them. Text streams are
 * converted at registration, so reading meets a single format. Reading collects the streams along
 * the form's class chain, applies them from the oldest ancestor down, and finishes loading once at
 * the end, so a class must be registered before its forms are read.
 */
#include "forms/form_resources.h"

#include "forms/application.h"
#include "forms/form.h"
#include "rtl/class_info.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"

#include <map>
#include <stdexcept>

namespace {

// A static inside the function is built on first use, so registration works even from another
// file's static initialiser.
std::map<const TClassInfo *, TBytes> &Resources() {
  static std::map<const TClassInfo *, TBytes> resources;
  return resources;
}

// The error is thrown and caught here so that it is the current exception when
// HandleApplicationException runs.
void Report(TCustomForm &form, const std::string &message) {
  try {
    throw std::runtime_error("Error reading " + form.ClassName() + ": " + message);
  } catch (...) {
    HandleApplicationException(&form);
  }
}

} // namespace

bool RegisterFormResource(const TClassInfo &cls, std::string_view stream) {
  TBytes binary;
  if (stream.substr(0, 4) == "TPF0")
    binary.assign(stream.begin(), stream.end());
  else if (!ObjectTextToBinary(stream, binary))
    return false;
  // Registering the same class again replaces its earlier stream.
  Resources()[&cls] = std::move(binary);
  return true;
}

bool HasFormResource(const TClassInfo &cls) { return Resources().count(&cls) != 0; }

bool ReadFormResources(TCustomForm &form) {
  std::vector<const TClassInfo *> chain; // the form's class first
  for (const TClassInfo *cls = &form.ClassInfo(); cls; cls = cls->Parent())
    if (HasFormResource(*cls))
      chain.push_back(cls);
  bool ok = true;
  std::vector<TWeakRef<TComponent>> loaded;
  const TWeakRef<TCustomForm> alive(&form);
  for (auto it = chain.rbegin(); it != chain.rend() && alive; ++it) {
    const TBytes &bytes = Resources()[*it];
    TBytesStream stream(bytes);
    TReader reader(stream);
    reader.SharedLoaded = &loaded;
    reader.OnError = [&](TReader &, const std::string &message, bool &handled) {
      Report(form, message);
      ok = false;
      handled = true;
    };
    if (!reader.ReadRootComponent(&form) || !reader.Ok()) {
      // When OnError has already reported a problem, ok is false and no second, general message
      // follows.
      if (ok && alive)
        Report(form, "the stream of " + (*it)->Name() + " could not be read");
      ok = false;
    }
  }
  TReader::FinishLoading(loaded);
  return ok;
}
