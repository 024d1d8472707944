#pragma once
// The stream resources of form classes: the component stream (text form, or binary beginning
// "TPF0") that a form class is built from, registered once per class at start-up. A form made
// with CreateForm reads the resources of its class and of each ancestor form class, oldest
// first, into itself; a derived form's stream holds "inherited" records that change its
// ancestor's components in place and "object" records that add its own.

#include <string>
#include <string_view>

class TClassInfo;
class TCustomForm;

// False (and nothing registered) when the text does not convert to a component stream.
bool RegisterFormResource(const TClassInfo &cls, std::string_view stream);
bool HasFormResource(const TClassInfo &cls);
// Reads the resources into Form; every component read is Loaded once, after the last stream.
// A property or record that cannot be read (an unknown class, an inherited record without an
// ancestor component) is reported to the application and passed over; a malformed stream ends
// its read there. False when anything went wrong.
bool ReadFormResources(TCustomForm &form);
