#pragma once
// What the host and its web process module say about a large answer.

namespace shell::gtk {

// Host to page: parameters (ut), the answer's number and its size in bytes, and one file
// descriptor, a sealed memory file that holds the answer's text.
inline constexpr const char* kLargeReplyMessage = "plexadrome-large-reply";
// The page's replies: the bridge holds the answer, or it could not take it.
inline constexpr const char* kLargeReplyTaken = "taken";
inline constexpr const char* kLargeReplyRefused = "refused";

}  // namespace shell::gtk
