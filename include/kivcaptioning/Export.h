#pragma once
// Names the host may call carry KIVCAPTIONING_API; everything else stays hidden.
#if defined(__GNUC__)
#define KIVCAPTIONING_API __attribute__((visibility("default")))
#else
#define KIVCAPTIONING_API
#endif
