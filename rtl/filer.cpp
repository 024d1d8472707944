/*
 * Saves a component tree to a form stream and rebuilds it, driven by the published property tables
 * and the DefineProperties hooks. Writing emits for a component its header, a list of properties
 * and a list of children, and reading consumes the same order. The root, the current owner and
 * parent, and the dotted property prefix are shared state that nested calls save and put back.
 * References to components are queued while reading and set once the whole tree exists, after
 * which the components are told that loading is over. A bad stream or a throwing setter unwinds to
 * ReadRootComponent, which records the failure in m_ok.
 */
#include "rtl/filer.h"

#include "rtl/class_info.h"
#include "rtl/collection.h"
#include "rtl/text.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Unwinds a read that cannot go on; caught where the read began.
struct ReadAbort {};

// True for an empty text too, so an empty string is written in the plain form.
bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

// Pairs BeginUpdate with EndUpdate by scope, so that a ReadAbort thrown in the middle of
// ReadCollection still ends the update. Copying is deleted because a copy would call EndUpdate a
// second time.
class UpdateGuard {
public:
  explicit UpdateGuard(TCollection &c) : m_c(c) { m_c.BeginUpdate(); }
  ~UpdateGuard() { m_c.EndUpdate(); }
  UpdateGuard(const UpdateGuard &) = delete;
  UpdateGuard &operator=(const UpdateGuard &) = delete;

private:
  TCollection &m_c;
};

// Name converters of one integer property. RegisterIntegerConsts refuses null pointers, so users
// of an entry call both without a check.
struct IntegerConsts {
  TIntToIdent to_ident;
  TIdentToInt to_int;
};

// The table is a local static, built on first use, so registrations made during static
// initialisation of other units find it ready.
std::vector<std::pair<const TPropInfo *, IntegerConsts>> &IntegerConstsTable() {
  static std::vector<std::pair<const TPropInfo *, IntegerConsts>> table;
  return table;
}

// Matches by the address of the property record, not by its name, so the lookup needs the same
// TPropInfo object that was registered. The result points into a vector and holds only until the
// next registration.
const IntegerConsts *FindIntegerConsts(const TPropInfo &prop) {
  for (const auto &[p, consts] : IntegerConstsTable())
    if (p == &prop)
      return &consts;
  return nullptr;
}

} // namespace

// The first registration for a property wins; a repeated one, or one lacking either converter, is
// ignored without notice.
void RegisterIntegerConsts(const TPropInfo &prop, TIntToIdent to_ident, TIdentToInt to_int) {
  if (!to_ident || !to_int || FindIntegerConsts(prop))
    return;
  IntegerConstsTable().push_back({&prop, {to_ident, to_int}});
}

// --- writing -----------------------------------------------------------------------------------

TWriter::TWriter(TStream &stream) : m_format(stream) {}

// The result of this flush is lost. A caller that must know whether the data went out uses the
// result of WriteRootComponent.
TWriter::~TWriter() { m_format.Flush(); }

// The root is what ComponentReference and the method case of WriteProperty resolve against, so it
// must be set before the first component is written. The previous one is put back to let calls
// nest. A null root writes nothing, not even the signature.
bool TWriter::WriteRootComponent(TComponent *root) {
  if (!root)
    return false;
  TComponent *previous = m_root;
  m_root = root;
  m_format.WriteSignature();
  WriteComponent(root);
  m_root = previous;
  return m_format.Flush();
}

// The csWriting state returns to its earlier value instead of being cleared, so a nested write of
// the same component does not end the state of the outer one.
void TWriter::WriteComponent(TComponent *component) {
  if (!component)
    return;
  const bool was_writing = component->HasState(csWriting);
  component->SetState(csWriting, true);
  component->WriteState(*this);
  component->SetState(csWriting, was_writing);
}

// Writes one record in the layout ReadData expects: header, properties, list end, children, list
// end. Both ends are written even for empty lists, since the reader aborts when either is absent.
void TWriter::WriteData(TComponent *instance) {
  m_format.WriteComponentHeader({0, 0, instance->ClassName(), instance->Name()});
  const std::string saved = std::move(m_prop_path);
  std::vector<const TComponent *> saved_path = std::move(m_inline_path);
  m_prop_path.clear();
  // The inline path starts with the component itself, so a property of one of its parts that leads
  // back to it is not expanded again.
  m_inline_path.assign(1, instance);
  WriteProperties(instance);
  m_prop_path = saved;
  m_inline_path = std::move(saved_path);
  m_format.WriteListEnd();
  // The property state is already restored here, and each child's own WriteData starts with a
  // fresh prefix and inline path.
  instance->GetChildren([this](TComponent *child) { WriteComponent(child); }, m_root);
  m_format.WriteListEnd();
}

// Published properties go first, then those the object defines by hand. DefineProperties serves
// reading as well and so is not const, hence the cast.
void TWriter::WriteProperties(const TPersistent *instance) {
  for (const TPropInfo *prop : instance->ClassInfo().Properties())
    if (prop->IsReadable() && prop->IsStored(instance))
      WriteProperty(instance, *prop);
  const_cast<TPersistent *>(instance)->DefineProperties(*this);
}

// Decides between expanding a sub-component's properties under "Name." and writing a reference to
// it. Refusing one that is already on the inline path stops sub-components that point at each
// other from recursing without end.
bool TWriter::WritesInline(const TPersistent *instance, const TComponent &sub) const {
  if (!sub.IsSubComponent() ||
      std::find(m_inline_path.begin(), m_inline_path.end(), &sub) != m_inline_path.end())
    return false;
  const auto *holder = dynamic_cast<const TComponent *>(instance);
  if (!holder)
    return true; // a value object's own part
  // When there is an owner it decides alone; the parent chain is consulted only for a
  // sub-component without one.
  if (const TComponent *owner = sub.Owner())
    return owner == holder;
  int steps = 0; // parents form a tree; the bound only keeps a broken one from looping
  for (const TComponent *p = sub.GetParentComponent(); p && steps < 1024;
       p = p->GetParentComponent(), ++steps)
    if (p == holder)
      return true;
  return false;
}

// "Owner" stands for the root, whatever its name is, and ResolveFixups turns it back. An empty
// result means that the component has no name or is not owned by the root, and WriteProperty then
// leaves the property out.
std::string TWriter::ComponentReference(const TComponent *component) const {
  if (component == m_root)
    return "Owner";
  if (m_root && component->Owner() == m_root && !component->Name().empty())
    return component->Name();
  return {};
}

// Writes a name only when a value is sure to follow, because a name without a value would put the
// reader out of step. Null objects, empty collections and default values are left out, so on
// reading the object keeps what it already has.
void TWriter::WriteProperty(const TPersistent *instance, const TPropInfo &prop) {
  const std::string name = m_prop_path + prop.Name();
  if (prop.Kind() == TTypeKind::Class) {
    TObject *value = prop.GetObject(instance);
    if (!value)
      return;
    if (auto *collection = dynamic_cast<TCollection *>(value)) {
      if (collection->Count() == 0)
        return;
      m_format.WritePropName(name);
      WriteCollection(*collection);
    } else if (auto *component = dynamic_cast<TComponent *>(value);
               component && !WritesInline(instance, *component)) {
      const std::string reference = ComponentReference(component);
      if (reference.empty())
        return;
      m_format.WritePropName(name);
      m_format.WriteIdent(reference);
    } else if (auto *sub = dynamic_cast<TPersistent *>(value)) {
      // A value object or an own sub-component: its own properties under "Name.".
      const std::string saved = m_prop_path;
      // With an empty prefix and a property Font, a nested Size goes out as "Font.Size"; inside an
      // outer "Title." it becomes "Title.Font.Size". ReadProperty walks the dots back to the
      // object.
      m_prop_path = name + ".";
      if (component)
        m_inline_path.push_back(component);
      WriteProperties(sub);
      if (component)
        m_inline_path.pop_back();
      m_prop_path = saved;
    }
    return;
  }
  if (prop.IsDefaultValue(instance))
    return;
  switch (prop.Kind()) {
  case TTypeKind::Integer: {
    // A value the registered converter cannot name falls through to the number. For example
    // 4294967295 goes out as -1, the same 32 bits, and the reader passes that -1 to SetOrd.
    const int64_t v = prop.GetOrd(instance);
    m_format.WritePropName(name);
    std::string ident;
    if (const IntegerConsts *consts = FindIntegerConsts(prop);
        consts && consts->to_ident(v, ident)) {
      m_format.WriteIdent(ident);
      break;
    }
    // Unsigned 32-bit values are written as the signed 32-bit word of the same bits.
    m_format.WriteInteger(
        v > INT32_MAX && v <= UINT32_MAX ? static_cast<int32_t>(static_cast<uint32_t>(v)) : v);
    break;
  }
  case TTypeKind::Int64:
    m_format.WritePropName(name);
    m_format.WriteInteger(prop.GetOrd(instance));
    break;
  case TTypeKind::Boolean:
    m_format.WritePropName(name);
    m_format.WriteBoolean(prop.GetOrd(instance) != 0);
    break;
  case TTypeKind::Enumeration: {
    const std::string value = prop.GetValueName(instance);
    m_format.WritePropName(name);
    if (value.empty())
      m_format.WriteInteger(prop.GetOrd(instance));
    else
      m_format.WriteIdent(value);
    break;
  }
  case TTypeKind::Set: {
    const int64_t bits = prop.GetOrd(instance);
    m_format.WritePropName(name);
    m_format.WriteSetBegin();
    // Bit i stands for the enumeration's name i, and the bound of 64 keeps the shift within the
    // int64_t. Bits of 5 write names 0 and 2, which ReadPropValue joins again as 1 | 4 = 5.
    for (int i = 0; prop.EnumInfo() && i < prop.EnumInfo()->Count() && i < 64; ++i)
      if (bits & (int64_t{1} << i))
        m_format.WriteStr(prop.EnumInfo()->Name(i));
    m_format.WriteListEnd();
    break;
  }
  case TTypeKind::Float:
    m_format.WritePropName(name);
    m_format.WriteFloat(prop.GetFloat(instance));
    break;
  case TTypeKind::String: {
    // ASCII text has the same bytes in UTF-8, so the plain form is enough for it; one byte of 0x80
    // or more selects the form marked as UTF-8.
    const std::string value = prop.GetStr(instance);
    m_format.WritePropName(name);
    if (IsAscii(value))
      m_format.WriteString(value);
    else
      m_format.WriteUTF8String(value);
    break;
  }
  case TTypeKind::WString:
    m_format.WritePropName(name);
    m_format.WriteWideString(prop.GetWStr(instance));
    break;
  case TTypeKind::Method: {
    // Only a method of the root can be named; anything else stays out of the stream.
    const TMethod method = prop.GetMethod(instance);
    // Code addresses mean nothing in another run, so the stream carries the method's name. The
    // reader looks that name up in the class of its own root.
    const TMethodInfo *info = m_root && method.target == m_root->Id()
                                  ? m_root->ClassInfo().FindMethodByCode(method.code)
                                  : nullptr;
    if (!info)
      return;
    m_format.WritePropName(name);
    m_format.WriteIdent(info->name);
    break;
  }
  case TTypeKind::Variant: {
    const Variant v = prop.GetVariant(instance);
    // Each case writes the property name itself, so that a kind without a stream form leaves no
    // trace of the property.
    switch (v.Kind()) {
    case TVarKind::Null:
      m_format.WritePropName(name);
      m_format.WriteNull();
      break;
    case TVarKind::Boolean:
      m_format.WritePropName(name);
      m_format.WriteBoolean(v.ToBool());
      break;
    case TVarKind::Integer:
    case TVarKind::Int64:
      m_format.WritePropName(name);
      m_format.WriteInteger(v.ToInt64());
      break;
    case TVarKind::Double:
    case TVarKind::Date:
      m_format.WritePropName(name);
      m_format.WriteFloat(v.ToDouble());
      break;
    case TVarKind::String:
      m_format.WritePropName(name);
      m_format.WriteUTF8String(v.ToString());
      break;
    case TVarKind::WString:
      m_format.WritePropName(name);
      m_format.WriteWideString(v.ToWideString());
      break;
    default:
      break; // objects and arrays have no stream form
    }
    break;
  }
  case TTypeKind::Class:
    break;
  }
}

// An item is a property list with its own end mark, and its property names are relative to the
// item, not to the object holding the collection.
void TWriter::WriteCollection(const TCollection &collection) {
  m_format.WriteCollectionBegin();
  const std::string saved = std::move(m_prop_path);
  for (int i = 0; i < collection.Count(); ++i) {
    m_format.WriteCollectionItemBegin(std::nullopt);
    // Cleared for each item, the first included, because the move above leaves the string in an
    // unspecified state.
    m_prop_path.clear();
    WriteProperties(collection.Items(i));
    m_format.WriteListEnd();
  }
  m_prop_path = saved;
  m_format.WriteListEnd();
}

// Builds one definition for both directions, of which the reader and the writer each use their
// half. The lambdas hold get and set by reference; this works because both DefineProperty
// overrides call them before returning and do not keep them.
void TFiler::DefineTextProperty(const std::string &name, const std::function<std::string()> &get,
                                const std::function<void(std::string_view)> &set, bool has_data) {
  DefineProperty(
      name,
      [&set](TReader &reader) {
        std::string text;
        if (reader.Format().ReadString(text))
          set(text);
      },
      [&get](TWriter &writer) { writer.Format().WriteString(get()); }, has_data);
}

// The prefix is added so that a property defined by a value object lands under that object's name.
// The callback has to write the value, since the name is already out when it runs.
void TWriter::DefineProperty(const std::string &name, const ReadProc &, const WriteProc &write,
                             bool has_data) {
  if (!has_data || !write)
    return;
  m_format.WritePropName(m_prop_path + name);
  write(*this);
}

void TWriter::DefineBinaryProperty(const std::string &name, const StreamProc &,
                                   const StreamProc &write, bool has_data) {
  if (!has_data || !write)
    return;
  // The data is gathered before the name is written: WriteBinary takes the whole block at once,
  // and a callback that throws leaves no half-written property behind.
  TMemoryStream data;
  write(data);
  m_format.WritePropName(m_prop_path + name);
  m_format.WriteBinary(data.Bytes());
}

// --- reading -----------------------------------------------------------------------------------

struct TReader::Fixup {
  // Held weakly, because the object may be freed between reading its property and resolving the
  // reference.
  TWeakRef<TObject> instance;
  const TPropInfo *prop;
  std::string name;
};

TReader::TReader(TStream &stream) : m_format(stream) {}

// Defined here because destroying the queued fixups needs the full Fixup type, which is declared
// just above.
TReader::~TReader() = default;

// Reads no further than the first component header and gives an empty string when the signature or
// the header is not readable. The stream's position is the same afterwards.
std::string TReader::PeekRootClassName(TStream &stream) {
  const int64_t start = stream.Position();
  std::string name;
  {
    TStreamFormatReader format(stream);
    TComponentHeader header;
    if (format.ReadSignature() && format.ReadComponentHeader(header))
      name = header.ClassName;
  }
  // The format reader's scope has ended by now, so nothing it does to the stream can follow this
  // move.
  stream.SetPosition(start);
  return name;
}

// Fills the given root, or creates one of the class named in the header under the given owner.
// Null is returned only when the start of the stream or the class is unusable; a read that fails
// later still returns the root, partly filled, with m_ok false.
TComponent *TReader::ReadRootComponent(TComponent *root, TComponent *owner) {
  TComponentHeader header;
  if (!m_format.ReadSignature() || !m_format.ReadComponentHeader(header)) {
    m_ok = false;
    return nullptr;
  }
  if (!root) {
    const TClassInfo *cls = FindClass(header.ClassName);
    if (!cls || !cls->InheritsFrom(TComponent::StaticClassInfo())) {
      m_ok = false;
      return nullptr;
    }
    root = static_cast<TComponent *>(cls->Create(owner));
    if (!root) {
      m_ok = false;
      return nullptr;
    }
  }
  m_root = root;
  m_owner = root;
  m_parent = root;
  AddLoaded(root);
  if (!IgnoreRootName && !header.Name.empty())
    root->SetName(header.Name); // a name the owner already uses is not applied
  try {
    // References are resolved after the whole tree, since a property may name a component that
    // comes later in the stream, and before FinishLoading, so that Loaded sees them set.
    root->ReadState(*this);
    ResolveFixups();
  } catch (const ReadAbort &) {
    m_ok = false;
  } catch (...) {
    m_ok = false; // a failing setter or constructor ends the read like a bad stream
  }
  // Runs after a failed read too; otherwise the components read so far would stay in the csReading
  // state.
  FinishLoading();
  return root;
}

// Reads the two lists of a record. Records of one class tend to list the same properties in the
// same order, so the lookups of the previous record are kept for each class and the nth property
// is first compared with the nth guess.
void TReader::ReadData(TComponent *instance) {
  const TClassInfo *cls = &instance->ClassInfo();
  auto guesses = std::find_if(m_guesses.begin(), m_guesses.end(),
                              [cls](const PropGuesses &g) { return g.cls == cls; });
  if (guesses == m_guesses.end()) {
    m_guesses.push_back({cls, {}});
    guesses = std::prev(m_guesses.end());
  }
  // Kept as an index because m_guesses may grow, and move its elements, while a property is being
  // read.
  const size_t guess_index = static_cast<size_t>(guesses - m_guesses.begin());
  m_guess_at = 0;
  while (!m_format.EndOfList()) {
    m_guess = &m_guesses[guess_index]; // collections read inside may add classes
    ReadProperty(instance);
  }
  m_guess = nullptr;
  if (!m_format.ReadListEnd())
    throw ReadAbort{};
  // Children get the owner and parent this component chooses for them, with the root as owner when
  // it names none. An abort skips the restoring below, but it also ends the read.
  TComponent *const saved_owner = m_owner, *const saved_parent = m_parent;
  m_parent = instance->GetChildParent();
  m_owner = instance->GetChildOwner();
  if (!m_owner)
    m_owner = m_root;
  while (!m_format.EndOfList())
    ReadComponent();
  m_owner = saved_owner;
  m_parent = saved_parent;
  if (!m_format.ReadListEnd())
    throw ReadAbort{};
}

// The csLoading test keeps a component that is read through several records from being listed
// twice and receiving Loaded twice. With SharedLoaded set, the entries go to that list, and this
// reader's own FinishLoading does not reach them.
void TReader::AddLoaded(TComponent *component) {
  if (!component->HasState(csLoading))
    (SharedLoaded ? *SharedLoaded : m_loaded).emplace_back(component);
  component->SetState(csLoading | csReading, true);
}

// Passes over the properties and then the children, so that the stream stands at the next sibling
// record.
void TReader::SkipComponentRecord() {
  while (!m_format.EndOfList())
    m_format.SkipProperty();
  m_format.ReadListEnd();
  while (!m_format.EndOfList())
    m_format.SkipComponent();
  if (!m_format.ReadListEnd())
    throw ReadAbort{};
}

// Reads into a component that already exists under the current owner instead of creating one. The
// class must fit as well as the name; for a class that is not registered, the class names
// themselves are compared.
void TReader::ReadInheritedComponent(const TComponentHeader &header) {
  TComponent *owner = m_owner ? m_owner : m_root;
  TComponent *existing =
      owner && !header.Name.empty() ? owner->FindComponent(header.Name) : nullptr;
  const TClassInfo *cls = FindClass(header.ClassName);
  if (!existing ||
      !(cls ? existing->InheritsFrom(*cls) : SameText(existing->ClassName(), header.ClassName))) {
    PropertyError("Ancestor for '" + header.Name + "' not found");
    SkipComponentRecord(); // handled: the record is passed over, children and all
    return;
  }
  AddLoaded(existing);
  existing->ReadState(*this);
}

void TReader::ReadComponent() {
  TComponentHeader header;
  if (!m_format.ReadComponentHeader(header))
    throw ReadAbort{};
  if (header.Flags & ffInherited)
    return ReadInheritedComponent(header);
  if (!m_last_class || header.ClassName != m_last_class->Name())
    m_last_class = FindClass(header.ClassName); // a form's records often name one class in a row
  const TClassInfo *cls = m_last_class;
  // The inheritance test must come before the cast, because the stream may name a registered class
  // that is not a component.
  TComponent *child = cls && cls->InheritsFrom(TComponent::StaticClassInfo())
                          ? static_cast<TComponent *>(cls->Create(m_owner))
                          : nullptr;
  if (!child) {
    PropertyError("Class " + header.ClassName + " not found");
    SkipComponentRecord(); // handled: the record is passed over, children and all
    return;
  }
  try {
    // Listed first, so that the parent, name and property setters below already run in the loading
    // state.
    AddLoaded(child);
    if (child->HasParent())
      child->SetParentComponent(m_parent);
    std::string name = header.Name;
    if (OnSetName)
      OnSetName(*this, child, name);
    // The hook above may have changed or emptied the name. If a name clash is handled by OnError,
    // reading goes on and the component stays without the new name.
    if (!name.empty() && !child->SetName(name))
      PropertyError("A component named " + name + " already exists");
    child->ReadState(*this);
  } catch (...) {
    // The entry AddLoaded made stays in the list, but its weak reference finds no object any more
    // and FinishLoading passes over it.
    child->Free(); // a component that could not be read completely is not left behind
    throw;
  }
}

// Returns only when OnError has marked the error as handled, so code after a call must bring the
// stream to the next record or property. Without a handler each error ends the read.
void TReader::PropertyError(const std::string &message) {
  bool handled = false;
  if (OnError)
    OnError(*this, message, handled);
  if (!handled)
    throw ReadAbort{};
}

// Looks the property up and stores the answer in the current guess slot, a failed lookup included,
// so the guesses follow the latest record. Taking m_guess away here keeps anything read as part of
// the value from touching the slots.
const TPropInfo *TReader::FindReadProperty(TPersistent *instance, std::string_view name) {
  const TPropInfo *prop = instance->ClassInfo().FindProperty(name);
  if (PropGuesses *guesses = std::exchange(m_guess, nullptr)) {
    if (m_guess_at < guesses->props.size())
      guesses->props[m_guess_at] = {name, prop};
    else
      guesses->props.push_back({name, prop});
    ++m_guess_at;
  }
  return prop;
}

void TReader::ReadProperty(TPersistent *instance) {
  std::string_view name;
  if (!m_format.ReadPropNameView(name))
    throw ReadAbort{};
  // The position just after the name shows later whether the value was taken. A handled error
  // skips the value only if nothing of it was read, as skipping twice would swallow the next
  // property.
  const size_t start = m_format.Position();
  auto fail = [&](const std::string &message) {
    PropertyError("Error reading " + instance->ClassName() + "." + std::string(name) + ": " +
                  message);
    if (m_format.Position() == start && !m_format.SkipValue())
      throw ReadAbort{};
  };

  TPersistent *target = instance;
  std::string_view path = name;
  const TPropInfo *prop;
  if (m_guess && m_guess_at < m_guess->props.size() && m_guess->props[m_guess_at].name == name) {
    prop = m_guess->props[m_guess_at++].prop; // guessed names have no dots
    // Cleared before the value is read, since a collection inside it calls ReadProperty for items
    // of another class.
    m_guess = nullptr;
  } else {
    // Walk the dotted path through value objects.
    for (size_t dot; (dot = path.find('.')) != std::string_view::npos;) {
      // For "Font.Size" this finds Font, moves target to the font object and leaves "Size" in
      // path.
      const TPropInfo *step = target->ClassInfo().FindProperty(path.substr(0, dot));
      target = step && step->Kind() == TTypeKind::Class
                   ? dynamic_cast<TPersistent *>(step->GetObject(target))
                   : nullptr;
      if (!target)
        return fail("Property " + std::string(path.substr(0, dot)) + " does not exist");
      path.remove_prefix(dot + 1);
    }
    // The guesses belong to the class of instance, so a property found on a nested object is not
    // recorded among them.
    if (target != instance)
      m_guess = nullptr;
    prop = FindReadProperty(target, path);
  }
  if (prop) {
    // A read-only object property is let through because a collection is filled in place through
    // its getter. ReadPropValue itself refuses nil and references for such a property.
    if (!prop->IsWritable() && prop->Kind() != TTypeKind::Class)
      return fail("Property is read-only");
    if (!ReadPropValue(target, *prop))
      return fail("Invalid property value");
    // A value can be accepted and the stream still have failed while it was read, so this is
    // checked on success too.
    if (!m_format.Ok())
      throw ReadAbort{};
    return;
  }
  // The name is not published, so the object is asked to define its own properties, and the
  // DefineProperty overrides compare each with m_prop_name. The name goes without its dotted
  // prefix, since target is already the nested object.
  m_prop_name = std::string(path);
  m_prop_found = false;
  target->DefineProperties(*this);
  m_prop_name.clear();
  if (!m_format.Ok())
    throw ReadAbort{};
  if (!m_prop_found)
    return fail("Property " + std::string(path) + " does not exist");
  if (m_format.Position() == start && !m_format.SkipValue()) // a reader that took nothing
    throw ReadAbort{};
}

// Returns false when the value does not suit the property and leaves any skipping to ReadProperty.
bool TReader::ReadPropValue(TPersistent *instance, const TPropInfo &prop) {
  switch (prop.Kind()) {
  case TTypeKind::Integer: {
    int64_t v;
    if (const IntegerConsts *consts = FindIntegerConsts(prop);
        consts && m_format.NextValue() == TValueType::vaIdent) {
      std::string ident;
      if (!m_format.ReadIdent(ident) || !consts->to_int(ident, v))
        return false;
      prop.SetOrd(instance, v);
      return true;
    }
    // Takes both the signed and the unsigned 32-bit range: 4294967295 passes, 4294967296 is
    // refused.
    if (!m_format.ReadInt64(v) || v < INT32_MIN || v > UINT32_MAX)
      return false;
    prop.SetOrd(instance, v);
    return true;
  }
  case TTypeKind::Int64: {
    int64_t v;
    if (!m_format.ReadInt64(v))
      return false;
    prop.SetOrd(instance, v);
    return true;
  }
  case TTypeKind::Boolean: {
    bool v;
    if (!m_format.ReadBoolean(v))
      return false;
    prop.SetOrd(instance, v ? 1 : 0);
    return true;
  }
  case TTypeKind::Enumeration: {
    std::string held;
    std::string_view ident;
    // The view in ident must outlive the lookup below, so the text of the other forms is kept in
    // held.
    if (TRawValue raw; m_format.NextValue() == TValueType::vaIdent) {
      if (!m_format.ReadRawValue(raw)) // the usual form, read in place
        return false;
      ident = raw.Bytes;
    } else {
      if (!m_format.ReadIdent(held))
        return false;
      ident = held;
    }
    const int v = prop.EnumInfo() ? prop.EnumInfo()->Value(ident) : -1;
    if (v < 0)
      return false;
    prop.SetOrd(instance, v);
    return true;
  }
  case TTypeKind::Set: {
    std::vector<std::string> members;
    if (!m_format.ReadSet(members) || !prop.EnumInfo())
      return false;
    int64_t bits = 0;
    // One unknown member refuses the whole set, and the property keeps its old value.
    for (const std::string &m : members) {
      const int v = prop.EnumInfo()->Value(m);
      if (v < 0 || v >= 64)
        return false;
      bits |= int64_t{1} << v;
    }
    prop.SetOrd(instance, bits);
    return true;
  }
  case TTypeKind::Float: {
    if (prop.FloatType() == TFloatType::Single) {
      float v; // rounded once from the stored extended value
      if (!m_format.ReadSingle(v))
        return false;
      prop.SetFloat(instance, v);
    } else {
      double v;
      if (!m_format.ReadFloat(v))
        return false;
      prop.SetFloat(instance, v);
    }
    return true;
  }
  case TTypeKind::String: {
    std::string v;
    if (!m_format.ReadString(v))
      return false;
    prop.SetStr(instance, v);
    return true;
  }
  case TTypeKind::WString: {
    WideString v;
    if (!m_format.ReadWideString(v))
      return false;
    prop.SetWStr(instance, v);
    return true;
  }
  case TTypeKind::Class: {
    const TValueType next = m_format.NextValue();
    if (next == TValueType::vaCollection) {
      auto *collection = dynamic_cast<TCollection *>(prop.GetObject(instance));
      if (!collection)
        return false;
      ReadCollection(*collection);
      return true;
    }
    if (next == TValueType::vaNil) {
      if (!prop.IsWritable())
        return false;
      m_format.SkipValue();
      prop.SetObject(instance, nullptr);
      return true;
    }
    std::string reference;
    if (next != TValueType::vaIdent || !prop.IsWritable() || !m_format.ReadIdent(reference))
      return false;
    m_fixups.push_back({TWeakRef<TObject>(instance), &prop, reference}); // resolved at the end
    return true;
  }
  case TTypeKind::Method: {
    if (m_format.NextValue() == TValueType::vaNil) {
      m_format.SkipValue();
      prop.SetMethod(instance, {});
      return true;
    }
    std::string method;
    if (!m_format.ReadIdent(method) || !m_root)
      return false;
    const TMethodInfo *info = m_root->ClassInfo().FindMethod(method);
    // The handler is bound to the root by id, not by pointer. A name the root's class does not
    // have makes the value invalid.
    return info && prop.SetMethod(instance, {m_root->Id(), info->code, info->signature, nullptr});
  }
  case TTypeKind::Variant: {
    Variant v;
    // The type of the stored value picks the kind of the variant. The results of the reads are not
    // looked at here, because ReadProperty checks the state of the format afterwards.
    switch (m_format.NextValue()) {
    case TValueType::vaNull:
    case TValueType::vaNil:
      m_format.SkipValue();
      v = Variant::Null();
      break;
    case TValueType::vaFalse:
    case TValueType::vaTrue: {
      bool b;
      m_format.ReadBoolean(b);
      v = Variant(b);
      break;
    }
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32: {
      int32_t i;
      m_format.ReadInteger(i);
      v = Variant(i);
      break;
    }
    case TValueType::vaInt64: {
      int64_t i;
      m_format.ReadInt64(i);
      v = Variant(i);
      break;
    }
    case TValueType::vaExtended:
    case TValueType::vaSingle:
    case TValueType::vaDate:
    case TValueType::vaCurrency: {
      double d;
      m_format.ReadFloat(d);
      v = Variant(d);
      break;
    }
    case TValueType::vaWString: {
      WideString w;
      m_format.ReadWideString(w);
      v = Variant(std::move(w));
      break;
    }
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaUTF8String: {
      std::string s;
      m_format.ReadString(s);
      v = Variant(std::move(s));
      break;
    }
    default:
      return false;
    }
    prop.SetVariant(instance, v);
    return true;
  }
  }
  return false;
}

void TReader::ReadCollection(TCollection &collection) {
  if (!m_format.ReadCollectionBegin())
    throw ReadAbort{};
  UpdateGuard update(collection);
  // An empty stored list leaves the items the collection already has; with at least one stored
  // item they are replaced.
  if (!m_format.EndOfList())
    collection.Clear();
  while (!m_format.EndOfList()) {
    std::optional<int32_t> index; // the stored index is not needed: items come in order
    if (!m_format.ReadCollectionItemBegin(index))
      throw ReadAbort{};
    TCollectionItem *item = collection.Add();
    while (!m_format.EndOfList()) {
      // When the collection gives no item, its properties are still consumed to keep the stream in
      // step.
      if (item)
        ReadProperty(item);
      else
        m_format.SkipProperty();
    }
    if (!m_format.ReadListEnd())
      throw ReadAbort{};
  }
  if (!m_format.ReadListEnd())
    throw ReadAbort{};
}

// Called for each property the object defines; only the first whose name matches the one just read
// takes the value. The writing callback and the has-data flag play no part in reading.
void TReader::DefineProperty(const std::string &name, const ReadProc &read, const WriteProc &,
                             bool) {
  if (m_prop_found || !read || !NameEqual()(name, m_prop_name))
    return;
  m_prop_found = true;
  read(*this);
}

void TReader::DefineBinaryProperty(const std::string &name, const StreamProc &read,
                                   const StreamProc &, bool) {
  if (m_prop_found || !read || !NameEqual()(name, m_prop_name))
    return;
  m_prop_found = true;
  std::span<const uint8_t> bytes;
  if (!m_format.ReadBinaryView(bytes))
    return; // not binary: reported as an unread property by the caller
  // The callback gets a stream over this block alone, so it cannot run on into the next property,
  // however much or little it reads.
  TBytesStream data(bytes);
  read(data);
}

// Looks references up among the root's components. Where the holder is gone or the name is not
// found, the reference is dropped and the property keeps its value.
void TReader::ResolveFixups() {
  for (const Fixup &f : m_fixups) {
    TObject *instance = f.instance.Get();
    if (!instance || !m_root)
      continue;
    TComponent *target = SameText(f.name, "Owner") ? m_root : m_root->FindComponent(f.name);
    if (target)
      f.prop->SetObject(instance, target);
  }
  m_fixups.clear();
}

void TReader::FinishLoading() { FinishLoading(m_loaded); }

void TReader::FinishLoading(std::vector<TWeakRef<TComponent>> &loaded) {
  // The list is taken over first, so that a Loaded method that starts another read into it does
  // not disturb these loops.
  const std::vector<TWeakRef<TComponent>> components = std::move(loaded);
  loaded.clear();
  // Each id was taken from a component and names no other object: a live one is that component,
  // so it needs no checked cast.
  auto live = [](const TWeakRef<TComponent> &ref) {
    return static_cast<TComponent *>(TObject::FromId(ref.Id()));
  };
  // Two passes: csReading is gone from all listed components before the first Loaded runs, since
  // that method may look at the others. Each reference is looked up again because a Loaded method
  // may free components later in the list.
  for (const auto &ref : components)
    if (TComponent *c = live(ref))
      c->SetState(csReading, false);
  for (const auto &ref : components)
    if (TComponent *c = live(ref))
      c->Loaded();
}
