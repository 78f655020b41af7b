#pragma once
// The PPD records of libcups (ppd_file_t, ppd_option_t, ppd_choice_t, ppd_attr_t, ppd_size_t, …)
// for the code that reads them: the platform's print dialog host, the panel framework and panels,
// the dialog and the filter. Only this adapter (cupsapi/) includes libcups and calls its
// functions, the deprecated PPD API among them (cupsapi/ppd.h); everyone else sees the records
// through this header. It is an interface of its own (Vezel4::cupsapi_types), so that the
// platform library can use the records without linking the adapter.

#include <cups/ppd.h>  // IWYU pragma: export
