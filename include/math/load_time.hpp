// Load-time initialisation of the run-time filled tables.
//
// The tables are filled on their first request (runtime_table.hpp). Filling
// them while the library loads moves
// the one-time guard off the call path: the loader runs in one thread before
// any caller, so no call takes the guard's lock or waits on another thread's
// filling, and a table access is one test of its flag. Only the expm1 tables
// and the smallest-value constant are left to their first use.
//
// Every source file of the library constructs, in its static initialisation,
// the initializer objects of the families it reads, in a fixed order; each
// initializer requests its family's tables (directly, or by evaluating the
// family at chosen arguments), so that most tables are filled before the
// loader hands the library to any caller.
//
// An initializer is a class template with a constructed flag and a static
// member `initializer`. Whichever comes first does the work: the member's own
// dynamic initialisation, or a source file's request. The flag is a plain byte
// tested and set without a lock, because the loader runs the initialisations
// in one thread. Nothing depends on the order of the source files: each table
// is reached only through its own one-time initialisation.
//
// The work evaluates functions whose results are thrown away, so it leaves
// nothing behind in the loading thread: it runs under the default control
// word (the loading program may have unmasked an exception or narrowed the
// precision), the thread's exception flags come back exactly as they were,
// and so does errno.
#pragma once

#include <cerrno>

#include "math/fp_environment.hpp"

namespace orv_kestle {
namespace math {
namespace detail {

// The common part of an initializer. Work is the family's class with a static
// do_init(); `initializer` is this family's load-time object.
template <class Work>
struct initializer_base {
  struct init {
    init() noexcept { initializer_base::construct(); }
  };
  static const init initializer;
  static inline bool constructed = false;

  // Constructing an initializer: nothing if already done; otherwise set the
  // flag first, then do the work.
  static void construct() noexcept {
    if (constructed) return;
    constructed = true;
    const int saved_errno = errno;
    if (default_control_word_in_place()) {
      work();
    } else {
      under_default_control_word<work>();
    }
    errno = saved_errno;
  }

  // The work inside the flag guard.
  static int work() noexcept {
    const exception_flag_guard flags;
    // The work stays between the guard's reads of the flags.
    __asm__ volatile("" ::: "memory");
    Work::do_init();
    __asm__ volatile("" ::: "memory");
    return 0;
  }

  // A source file's request: construct now, and make sure the static member
  // exists (referring to it instantiates its definition).
  static void force() noexcept {
    static_cast<void>(&initializer);
    construct();
  }
};

template <class Work>
const typename initializer_base<Work>::init initializer_base<Work>::initializer;

// A source file's static initialisation: the given initializers, in order.
template <class... Initializers>
struct file_initialization {
  file_initialization() noexcept { (Initializers::force(), ...); }
};

}  // namespace detail
}  // namespace math
}  // namespace orv_kestle
