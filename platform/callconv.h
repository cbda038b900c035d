// The one spelling of the calling convention.
//
// Every routine that the host or Windows calls, and every host service, passes 32-bit
// arguments on the stack, right to left, removed by the callee: the standard call. GCC and
// clang honour the attribute on i386 Linux too, so the native build keeps the real convention.
#pragma once

#define ES_STDCALL __attribute__((stdcall))
