#pragma once
// The words of the module description language: datatypes, automation
// kinds, parameter fields and the host controls, with the datatype a pin fed
// by a host control must have. Panels and the patch manager name host
// controls by the same words. GUI thread (a lookup may show a message box).
#include <cstdint>

#include "platform/text/CString.h"
#include "registry/NamedValueLookup.h"

inline constexpr int32_t kHostControlCount = 21;
inline constexpr int32_t kHostControlNothing = 13;  // "XXXXXXXXXX"
// A host control whose pins may have any datatype.
inline constexpr int32_t kAnyDatatype = -1;

struct HostControlName {
    const char16_t* name;
    int32_t datatype;  // of a pin connected to it with parameter field 0
};

extern const HostControlName kHostControls[kHostControlCount];
extern const NamedValue kDatatypeNames[7];
extern const NamedValue kAutomationNames[12];
extern const NamedValue kParameterFieldNames[15];

// Index of name in the host-control table; -1 for an empty name, and -1
// after "ERROR. module XML: parameter id '%s' unknown HOST CONTROL." for a
// name the table does not hold.
int32_t LookupHostControl(const CString& name);
// The datatype a pin fed by the control needs; kAnyDatatype for any, and
// for indices outside the table.
int32_t HostControlDatatype(int32_t index);
