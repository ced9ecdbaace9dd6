#pragma once

#include <curl/curl.h>

#include <memory>

// Owners of libcurl's lists, freed on every way out.
struct CurlSlistFree
{
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

using CurlSlistPtr = std::unique_ptr<curl_slist, CurlSlistFree>;
