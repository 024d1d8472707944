#pragma once
// The component filer: TWriter writes a component, its published properties, the properties it
// defines itself and its children as a binary component stream ("TPF0"); TReader reads one back,
// creating children by class name.
//
// Reading is forgiving where the toolkit needs it to be: a property that cannot be read (an
// unknown name, a value of the wrong kind, a method the root does not publish) is a read error
// handed to OnError; when the handler marks it handled the value is skipped and reading goes on,
// otherwise the read stops. A malformed stream always stops the read. Either way every
// component read so far gets its Loaded() call, so nothing is left in the loading state.
//
// Inherited forms: a record marked inherited ("inherited Button1: TButton") names a component
// its root already has (from an ancestor's stream read before); the reader finds it by name
// and reads the record's properties and children into it instead of creating one. Several
// streams read into one root share one list of components to finish (SharedLoaded), so each
// gets Loaded() once, after the last stream.

#include "rtl/component.h"
#include "rtl/stream_format_reader.h"
#include "rtl/stream_format_writer.h"
#include "rtl/streams.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TPropInfo;
class TCollection;

// Integer properties whose values have names (the class library's integer constants, such as
// cursors): written as the name when the value has one, read from a name or a number.
using TIntToIdent = bool (*)(int64_t value, std::string &ident);
using TIdentToInt = bool (*)(std::string_view ident, int64_t &value);
void RegisterIntegerConsts(const TPropInfo &prop, TIntToIdent to_ident, TIdentToInt to_int);

class TFiler {
public:
  using ReadProc = std::function<void(TReader &)>;
  using WriteProc = std::function<void(TWriter &)>;
  using StreamProc = std::function<void(TStream &)>;

  virtual ~TFiler() = default;
  // The component whose methods events are bound to and whose owned components references name.
  TComponent *Root() const { return m_root; }

  // From DefineProperties: a property the class streams itself. The writer calls Write when
  // HasData is true; the reader calls Read when the stream holds a property of that name.
  virtual void DefineProperty(const std::string &name, const ReadProc &read, const WriteProc &write,
                              bool has_data) = 0;
  // The same for binary data ("PNG", "Path"), exchanged through a memory stream.
  virtual void DefineBinaryProperty(const std::string &name, const StreamProc &read,
                                    const StreamProc &write, bool has_data) = 0;
  // A property streamed as one 8-bit text ("Point", "Rect"): Get gives the text written, Set
  // takes the text read (a value of another kind is a read error).
  void DefineTextProperty(const std::string &name, const std::function<std::string()> &get,
                          const std::function<void(std::string_view)> &set, bool has_data);

protected:
  TComponent *m_root = nullptr;
};

class TWriter : public TFiler {
public:
  // Writes at the stream's position; the bytes reach the stream by the end of each root write.
  explicit TWriter(TStream &stream);
  ~TWriter() override;

  // "TPF0", then Root with its properties and children. False when the stream took a failure.
  bool WriteRootComponent(TComponent *root);
  void WriteComponent(TComponent *component);
  // The component record: header, properties, children.
  void WriteData(TComponent *instance);
  // Published properties (stored and not default) and then defined ones, under the current
  // property path.
  void WriteProperties(const TPersistent *instance);
  void WriteCollection(const TCollection &collection);

  void DefineProperty(const std::string &name, const ReadProc &read, const WriteProc &write,
                      bool has_data) override;
  void DefineBinaryProperty(const std::string &name, const StreamProc &read,
                            const StreamProc &write, bool has_data) override;

  // For defined properties.
  TStreamFormatWriter &Format() { return m_format; }
  bool Ok() const { return m_format.Ok(); }

private:
  void WriteProperty(const TPersistent *instance, const TPropInfo &prop);
  std::string ComponentReference(const TComponent *component) const;
  // A sub-component streams inline, as nested properties, only through a property of a value
  // object or of the component it belongs to (one that owns it or, when it has no owner, is
  // above it among its parents). Any other (a tag naming another component's part, a part met
  // again on its own path) is a reference, so no part is written twice and no chain of parts
  // loops.
  bool WritesInline(const TPersistent *instance, const TComponent &sub) const;

  TStreamFormatWriter m_format;
  std::string m_prop_path;
  // The component whose record is written, then the sub-components being written inline.
  std::vector<const TComponent *> m_inline_path;
};

class TReader : public TFiler {
public:
  // Reads from the stream's position; afterwards the stream stands after what was read.
  explicit TReader(TStream &stream);
  ~TReader() override;

  // Read errors of single properties; set Handled to skip the value and go on.
  std::function<void(TReader &, const std::string &message, bool &handled)> OnError;
  // The name about to be given to a component read (not the root); may change it.
  std::function<void(TReader &, TComponent *component, std::string &name)> OnSetName;
  // Keep the root's own name instead of the one in the stream.
  bool IgnoreRootName = false;
  // When set, the components read join this list and stay loading; FinishLoading(list) ends
  // the loading of them all once every stream is read.
  std::vector<TWeakRef<TComponent>> *SharedLoaded = nullptr;
  // Clears the reading state of the components and calls their Loaded(), in list order.
  static void FinishLoading(std::vector<TWeakRef<TComponent>> &loaded);

  // Reads a root component: into Root when given, else a new object of the stream's class
  // owned by Owner. Returns the root, or null when the stream could not be read as far as the
  // root (no signature, an unregistered class); a root it created is then freed. A failure
  // later leaves the root as far as it was read.
  TComponent *ReadRootComponent(TComponent *root, TComponent *owner = nullptr);
  // The class name of the root record, without reading further (the stream is left as it was).
  static std::string PeekRootClassName(TStream &stream);

  // Properties up to the end of the list, then child components.
  void ReadData(TComponent *instance);
  void ReadCollection(TCollection &collection);
  // The owner and parent given to the components being read.
  TComponent *Owner() const { return m_owner; }
  TComponent *Parent() const { return m_parent; }
  // False once anything stopped the read.
  bool Ok() const { return m_ok && m_format.Ok(); }

  void DefineProperty(const std::string &name, const ReadProc &read, const WriteProc &write,
                      bool has_data) override;
  void DefineBinaryProperty(const std::string &name, const StreamProc &read,
                            const StreamProc &write, bool has_data) override;

  // For defined properties.
  TStreamFormatReader &Format() { return m_format; }

private:
  struct Fixup;
  void ReadComponent();
  void ReadInheritedComponent(const TComponentHeader &header);
  void SkipComponentRecord();
  void AddLoaded(TComponent *component);
  void ReadProperty(TPersistent *instance);
  // False when the value did not fit the property (the caller reports the error).
  bool ReadPropValue(TPersistent *instance, const TPropInfo &prop);
  void PropertyError(const std::string &message);
  void ResolveFixups();
  void FinishLoading();

  // The published property of Instance named Name, found first among the properties the last
  // component of the same class read at this place in its list: a form's components of one
  // class list the same names in the same order, so most lookups are one comparison.
  const TPropInfo *FindReadProperty(TPersistent *instance, std::string_view name);

  struct PropGuess {
    std::string_view name; // in the stream's bytes, which outlive the reader
    const TPropInfo *prop;
  };
  struct PropGuesses {
    const TClassInfo *cls = nullptr;
    std::vector<PropGuess> props;
  };

  TStreamFormatReader m_format;
  TComponent *m_owner = nullptr;
  TComponent *m_parent = nullptr;
  std::vector<PropGuesses> m_guesses; // a few classes per stream: searched in order
  PropGuesses *m_guess = nullptr;     // of the component whose properties are being read
  size_t m_guess_at = 0;
  const TClassInfo *m_last_class = nullptr; // the class the last record named
  std::string m_prop_name;                  // the property a DefineProperties call may claim
  bool m_prop_found = false;
  bool m_ok = true;
  std::vector<TWeakRef<TComponent>> m_loaded;
  std::vector<Fixup> m_fixups;
};
