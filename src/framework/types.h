#pragma once
// The integer types and result codes the system's components are written in.
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Dialog and message-box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A control's command to its window: wParam holds the control id.
constexpr UINT WM_COMMAND = 0x0111;
// A window's private messages start here.
constexpr UINT WM_USER = 0x0400;
// Application messages start here.
constexpr UINT WM_APP = 0x8000;
