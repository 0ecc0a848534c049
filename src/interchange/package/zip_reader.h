#pragma once
// Reads entries of a ZIP archive with bounds on what inflating may cost. Sizes written in the
// archive's headers are never trusted: every byte is counted as it comes out of the inflater.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct zip;

namespace quillo {

inline constexpr std::uint64_t kZipMaxEntryBytes = 256ull << 20;
inline constexpr std::uint64_t kZipMaxTotalBytes = 512ull << 20;
inline constexpr std::uint64_t kZipMaxEntries = 10'000;

class ZipReader {
 public:
  // Receives the inflated bytes of an entry in order; an error stops the reading.
  using ChunkSink = std::function<std::expected<void, std::string>(std::string_view)>;

  static std::expected<ZipReader, std::string> open_file(const std::filesystem::path& path);
  // `bytes` must outlive the reader.
  static std::expected<ZipReader, std::string> open_memory(std::string_view bytes);

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  // Entry names compare without regard to ASCII case, as package part names do.
  bool contains(std::string_view name) const;

  std::expected<void, std::string> stream(std::string_view name, const ChunkSink& sink);

  // The whole entry at once, for small parts; the same limits apply.
  std::expected<std::string, std::string> read(std::string_view name);

  std::uint64_t inflated_bytes() const { return total_; }

 private:
  struct Closer {
    void operator()(zip* archive) const;
  };
  explicit ZipReader(zip* archive) : archive_(archive) {}
  static std::expected<ZipReader, std::string> checked(zip* archive);

  std::unique_ptr<zip, Closer> archive_;
  std::uint64_t total_ = 0;
};

}  // namespace quillo
