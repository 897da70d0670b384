#pragma once
// A request the service turns down: answered as {"status": 1, "message": …} with an HTTP code
// that tells operators and proxies what kind of refusal it was.
#include <stdexcept>
#include <string>

namespace vtn::server {

struct Refusal : std::runtime_error {
    Refusal(int httpStatus, const std::string& message)
        : std::runtime_error(message), http(httpStatus) {}
    int http;
};

}  // namespace vtn::server
