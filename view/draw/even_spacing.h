#pragma once
// Character placement along one line drawn a character at a time, shared by
// screen and paper: each character's leading edge from the lengths of the
// characters before it. With spreading allowed and room to spare, the spare
// room goes into the m + 1 gaps before, between and after the characters;
// otherwise the line is stretched or pulled together over the m - 1 gaps
// between them to the given length.
class EvenSpacing {
public:
    // room: the length to reach; lineLength: the line's own length with the
    // italic overhang; chars: its characters.
    EvenSpacing(int start, int room, int lineLength, int chars, int overhang, bool spread = true)
        : m_start(start), m_chars(chars), m_overhang(overhang), m_d(lineLength - room),
          m_spread(spread && room >= lineLength) {
        if (m_spread)
            m_start = start + (-m_d) / (chars + 1);
    }
    int first() const { return m_start; }
    // The leading edge after k characters whose lengths add up to advanced.
    int after(int k, int advanced) const {
        if (m_spread)
            return m_start + advanced + (k * -m_d) / (m_chars + 1) - m_overhang;
        if (m_chars > 1)
            return m_start + advanced - (k * m_d) / (m_chars - 1) - m_overhang;
        return m_start + advanced;
    }

private:
    int m_start;
    int m_chars;
    int m_overhang;
    int m_d;
    bool m_spread;
};
