#pragma once
// Object references and event handlers carried inside Variant texts, as the controls' data
// exchange and the style designer pass them: "plobj" followed by the object's id in decimal, and
// "plmet" followed by 16 hexadecimal digits of the handler's target id and 8 of the handler's
// entry in a table of methods seen by EventToVariant. Ids are never addresses, and an id whose
// object is gone gives nil.

#include "rtl/event.h"
#include "rtl/variant.h"

bool VarIsObject(const Variant &v);
Variant ObjectToVariant(const TObject *object);
// The live object the text names; nil without the prefix, for a text that is not a number,
// or once the object is freed.
TObject *VariantToObject(const Variant &v);

// True only for a text Variant beginning with "plmet".
bool VarIsEvent(const Variant &v);
Variant EventToVariant(const TMethod &handler);
// The handler the text names; unassigned without the prefix, for an empty value, or for
// digits that name nothing.
TMethod VariantToEvent(const Variant &v);
