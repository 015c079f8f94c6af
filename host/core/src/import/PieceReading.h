#pragma once
#include <vornis/PluginProgress.h>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "../parallel/WorkerThreads.h"
#include "ImportContext.h"
#include "ImportFailure.h"
#include "SourceText.h"

namespace vornis {

/// How a text of records is read on several threads: cut into pieces of
/// about the same size, each cut moved to the next place where a record
/// may start (a guess: the cut may fall inside a quoted field or a string
/// that holds such a place), each piece read on its own from its guess up
/// to the records that start at or after the next one. Then the pieces are
/// checked in order: a piece read from the very place where the one before
/// stopped started where the serial reader would, so its records are the
/// serial reader's; one that started elsewhere is read again from there,
/// on the calling thread. The first failure of a checked piece is the
/// serial reader's first failure, reported as it would be. So the result
/// is the serial reader's, whatever the cuts.
///
/// Piece needs: std::size_t start, stop (where its first record started
/// and where the next one starts); bool failed; std::string error.
/// read(piece, from, end, text) reads the records starting in [from, end)
/// from text (a SourceText of the same bytes, for messages and progress)
/// and sets them; it may throw ImportFailure, which the piece keeps.
class PieceReading {
 public:
  /// Whether text from begin on is worth reading in pieces, and how many.
  static std::size_t pieceCount(std::size_t bytes, const ChunkPlan& plan, unsigned threads) {
    if (threads <= 1 && plan.chunkBytes == 0) return 1;
    if (plan.chunkBytes > 0) return std::max<std::size_t>(1, bytes / plan.chunkBytes);
    if (bytes < PARALLEL_MIN_BYTES) return 1;
    std::size_t pieces = std::size_t(threads) * PIECES_PER_THREAD;
    return std::max<std::size_t>(1, std::min(pieces, bytes / MIN_PIECE_BYTES));
  }
  static unsigned threadsOf(const ChunkPlan& plan) {
    return plan.threads > 0 ? plan.threads : WorkerThreads::available();
  }

  /// Reads source's text from begin to its end in count pieces; guess(at)
  /// is the first place at or after at where a record may start.
  template <typename Piece, typename Guess, typename Read>
  static std::vector<Piece> read(SourceText& source, PluginProgress* progress, std::size_t begin,
                                 std::size_t count, unsigned threads, Guess guess, Read read) {
    const std::size_t size = source.text().size();
    std::vector<std::size_t> from(count + 1, size);
    from[0] = begin;
    // Each guess searches from its cut or from the guess before, whichever
    // is further: the text is searched once at most.
    for (std::size_t k = 1; k < count; ++k) {
      const std::size_t cut = begin + (size - begin) / count * k;
      from[k] = from[k - 1] >= cut ? from[k - 1] : guess(cut);
    }
    std::vector<Piece> pieces(count);
    std::atomic<std::size_t> done{0};
    // Told at the start and at the end, and every few milliseconds between.
    auto tell = [&](std::size_t at) {
      return !progress || progress->progress(at, size) == ProgressState::CONTINUE;
    };
    std::atomic<bool> stop{!tell(begin)};
    if (stop) source.failWhole("import cancelled");
    WorkerThreads::run(
        count, threads,
        [&](std::size_t k) {
          Counter counter(done, stop, from[k]);
          SourceText text(source.text(), source.name(), progress ? &counter : nullptr);
          readOne(pieces[k], from[k], from[k + 1], text, read);
          counter.progress(std::max(from[k], pieces[k].stop), size);
        },
        [&]() {
          if (!tell(begin + done.load())) stop = true;
          return !stop;
        });
    if (stop || !tell(size)) source.failWhole("import cancelled");
    // Check the pieces in order; read again those that started elsewhere.
    SourceText quiet(source.text(), source.name(), nullptr);
    for (std::size_t k = 0; k < count; ++k) {
      if (k > 0 && pieces[k].start != pieces[k - 1].stop) {
        pieces[k] = Piece();
        readOne(pieces[k], pieces[k - 1].stop, from[k + 1], quiet, read);
      }
      if (pieces[k].failed) throw ImportFailure(pieces[k].error);
    }
    return pieces;
  }

 private:
  // Below 8 MiB one thread parses in a few tens of milliseconds, and tells
  // the progress every MiB as it goes.
  static constexpr std::size_t PARALLEL_MIN_BYTES = std::size_t(8) << 20;
  static constexpr std::size_t MIN_PIECE_BYTES = std::size_t(1) << 20;
  static constexpr std::size_t PIECES_PER_THREAD = 4;

  /// A piece's progress: adds what it read to the shared count and
  /// cancels once the run is stopped.
  class Counter : public PluginProgress {
   public:
    Counter(std::atomic<std::size_t>& done, const std::atomic<bool>& stop, std::size_t from)
        : done(done), stop(stop), last(from) {}
    ProgressState progress(unsigned long step, unsigned long) override {
      if (step > last) done += step - last;
      last = step;
      return stop ? ProgressState::CANCEL : ProgressState::CONTINUE;
    }

   private:
    std::atomic<std::size_t>& done;
    const std::atomic<bool>& stop;
    std::size_t last;
  };

  template <typename Piece, typename Read>
  static void readOne(Piece& piece, std::size_t from, std::size_t end, SourceText& text,
                      Read& read) {
    try {
      read(piece, from, end, text);
    } catch (const ImportFailure& failure) {
      piece.failed = true;
      piece.error = failure.what();
    }
  }
};

}  // namespace vornis
