#pragma once

namespace vanlink {

// The link program's name as its window shows it, without the version; the caption of its message
// boxes.
inline constexpr char kLinkTitle[] = "입출금 데이타 송/수신";

}  // namespace vanlink
