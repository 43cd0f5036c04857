#pragma once
// The key that budgets per address use: one person can hold a whole IPv6 /64 (a home router hands
// out any address in it), so IPv6 addresses count by their first 64 bits. IPv4 addresses, and IPv6
// addresses that carry one (::ffff:a.b.c.d), count one by one.

#include <string>

namespace velmorant::server {

// "203.0.113.7" -> "203.0.113.7"; "2001:db8:1:2:aaaa::1" -> "2001:db8:1:2::/64";
// "::ffff:203.0.113.7" -> "203.0.113.7". A text that is no address is its own group.
std::string addressGroupOf(const std::string& address);

}  // namespace velmorant::server
