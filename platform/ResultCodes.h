#pragma once

#include <cstdint>

// Result codes of every fallible operation: 0 is success, negative is failure,
// and ERROR_ALREADY_EXISTS (183) means another program holds the receiver.
namespace korvo {

using HResult = std::int32_t;

inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
inline constexpr HResult ERROR_ALREADY_EXISTS = 183;
inline constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001u);
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);
inline constexpr HResult E_POINTER = static_cast<HResult>(0x80004003u);
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
inline constexpr HResult E_UNEXPECTED = static_cast<HResult>(0x8000FFFFu);
inline constexpr HResult E_OUTOFMEMORY = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057u);

constexpr bool Failed(HResult hr)
{
    return hr < 0;
}
constexpr bool Succeeded(HResult hr)
{
    return hr >= 0;
}

} // namespace korvo
