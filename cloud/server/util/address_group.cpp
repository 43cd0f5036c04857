/*
 * Maps an address text to the key its per-address budgets use, parsing it with Boost.Asio and
 * keeping only an IPv6 address's first 64 bits.
 */
#include "util/address_group.h"

#include <boost/asio/ip/address.hpp>

namespace velmorant::server {

std::string addressGroupOf(const std::string& address) {
    boost::system::error_code error;
    const auto parsed = boost::asio::ip::make_address(address, error);
    if (error) return address;
    if (parsed.is_v4()) return parsed.to_v4().to_string();
    const auto v6 = parsed.to_v6();
    if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    // Bytes 8 to 15 are the lower half of the address; zeroing them makes every address in one /64
    // print the same.
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace velmorant::server
