"""The keys of nodes: 128-bit hashes of paths (or ids), computed column-wise.

A text (a path component, an id) is hashed three ways: a polynomial modulo
2^64 and two polynomials modulo primes below 2^31, each with a base drawn at
random for the run.  A path's key chains its components' hashes the same
three ways (Horner over the components), so that "a//b", "./a/b" and "a/b"
are one key.  The primes keep a crafted input (the Thue-Morse strings
collide modulo 2^64 for every base) from merging two folders; the random
bases keep any fixed input from colliding on purpose.  The jobs check what
they can (same depth, parent and label under one key) and stop on a
collision rather than build a wrong tree.
"""

import numpy as np

P1 = np.uint64(2147483647)
P2 = np.uint64(2147483629)
MASK32 = np.uint64(0xFFFFFFFF)


class Seeds:
    """The bases of one run (the same for every task of it)."""

    def __init__(self, rng=None):
        rng = rng or np.random.default_rng()
        draw = lambda: int(rng.integers(1 << 20, 1 << 62))
        self.byte64 = draw() | 1
        self.chain64 = draw() | 1
        self.byte1 = draw() % (int(P1) - 3) + 2
        self.byte2 = draw() % (int(P2) - 3) + 2
        self.chain1 = draw() % (int(P1) - 3) + 2
        self.chain2 = draw() % (int(P2) - 3) + 2
        self.top = (draw(), draw() & 0x7FFFFFFF7FFFFFFF)

    def top_key(self):
        return np.uint64(self.top[0]), np.uint64(self.top[1])


def _powers64(base, count):
    out = np.full(max(count, 1), np.uint64(base), dtype=np.uint64)
    out[0] = 1
    with np.errstate(over="ignore"):
        return np.cumprod(out)[:count]


def _powers_mod(base, count, prime):
    """base^i modulo prime for i < count, by doubling (products stay below 2^62)."""
    out = np.ones(max(count, 1), dtype=np.uint64)
    filled = 1
    step = np.uint64(base % int(prime))
    while filled < count:
        take = min(filled, count - filled)
        out[filled:filled + take] = (out[:take] * step) % prime
        filled += take
        step = (step * step) % prime
    return out[:count]


def mix64(x):
    """A 64-bit finaliser (splitmix64): every input bit reaches every output bit."""
    with np.errstate(over="ignore"):
        x = x ^ (x >> np.uint64(30))
        x = x * np.uint64(0xBF58476D1CE4E5B9)
        x = x ^ (x >> np.uint64(27))
        x = x * np.uint64(0x94D049BB133111EB)
        return x ^ (x >> np.uint64(31))


def text_hashes(buffer, starts, lengths, seeds):
    """The three hashes of every text buffer[starts[i]:starts[i] + lengths[i]]:
    (h64, hp) with hp holding the two prime hashes in its high and low 32 bits.
    Empty texts hash too (to their length's mark alone)."""
    starts = np.asarray(starts, dtype=np.int64)
    lengths = np.asarray(lengths, dtype=np.int64)
    n = len(starts)
    h64 = np.zeros(n, dtype=np.uint64)
    h1 = np.zeros(n, dtype=np.uint64)
    h2 = np.zeros(n, dtype=np.uint64)
    if n:
        longest = int(lengths.max()) if n else 0
        pw64 = _powers64(seeds.byte64, longest)
        pw1 = _powers_mod(seeds.byte1, longest, P1)
        pw2 = _powers_mod(seeds.byte2, longest, P2)
        # In blocks of about 8 MiB of text: the products are 8 bytes a byte.
        block_start = 0
        cumulative = np.cumsum(lengths)
        while block_start < n:
            limit = (cumulative[block_start] - lengths[block_start]) + (8 << 20)
            block_end = int(np.searchsorted(cumulative, limit, side="right"))
            block_end = max(block_end, block_start + 1)
            sl = slice(block_start, block_end)
            _hash_block(buffer, starts[sl], lengths[sl], pw64, pw1, pw2, h64[sl], h1[sl], h2[sl])
            block_start = block_end
    with np.errstate(over="ignore"):
        marks = lengths.astype(np.uint64) * np.uint64(0x9E3779B97F4A7C15)
        h64 = mix64(h64 ^ marks)
        h1 = (h1 + lengths.astype(np.uint64)) % P1
        h2 = (h2 + lengths.astype(np.uint64) * np.uint64(7)) % P2
    return h64, (h1 << np.uint64(32)) | h2


def _hash_block(buffer, starts, lengths, pw64, pw1, pw2, out64, out1, out2):
    from .tables import ragged_positions, segment_sums

    positions, owner = ragged_positions(starts, lengths)
    if positions.size == 0:
        return
    within = positions - np.repeat(starts, lengths)
    values = buffer[positions].astype(np.uint64) + np.uint64(1)
    with np.errstate(over="ignore"):
        out64[:] = segment_sums(values * pw64[within], lengths, np.uint64)
    out1[:] = segment_sums((values * pw1[within]) % P1, lengths, np.uint64) % P1
    out2[:] = segment_sums((values * pw2[within]) % P2, lengths, np.uint64) % P2


def chain(parent, component, seeds):
    """The key of a path one component longer: parent is (k1, k2), component
    is (h64, hp) of that component; all arrays of the same length."""
    k1, k2 = parent
    h64, hp = component
    with np.errstate(over="ignore"):
        n1 = k1 * np.uint64(seeds.chain64) + mix64(h64 + np.uint64(0x632BE59BD9B4E019))
    a = ((k2 >> np.uint64(32)) * np.uint64(seeds.chain1) + (hp >> np.uint64(32)) + np.uint64(1)) % P1
    b = ((k2 & MASK32) * np.uint64(seeds.chain2) + (hp & MASK32) + np.uint64(1)) % P2
    return n1, (a << np.uint64(32)) | b


def bucket_of(k1, k2, count):
    """The bucket (0 .. count - 1) of a key."""
    with np.errstate(over="ignore"):
        mixed = mix64(k1 ^ (k2 * np.uint64(0xD6E8FEB86659FD93)))
    return (mixed % np.uint64(count)).astype(np.int64)
