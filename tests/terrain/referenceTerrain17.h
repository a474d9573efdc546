// The 17 x 17 generator as it stood before landscapes could change size:
// fixed arrays, fixed depth 4, period-17 wrap. A copy on purpose, apart
// from src/: an independent reference that the sized height field must
// match bit for bit at depth 4.
#ifndef REFERENCETERRAIN17_H
#define REFERENCETERRAIN17_H

namespace reference17 {

struct terrain {
    static const int points = 17;
    float h[points][points] = {};
    int (*nextRandom)();

    explicit terrain(int (*source)()) : nextRandom(source) {}

    float offset(float range)
    {
        int r = nextRandom();
        return (r / 32767.0f) * range - range * 0.5f;
    }

    static int wrap(int index)
    {
        if (index > points - 1)
            return index - points;
        if (index < 0)
            return index + points;
        return index;
    }

    void edge(int ti, int tj, int oi, int oj, int ai, int aj, int bi, int bj, float range, int iMid,
              int jMid)
    {
        float d = offset(range);
        float estimate = (h[oi][oj] + h[iMid][jMid] + h[ai][aj] + h[bi][bj]) / 4 + d;
        h[ti][tj] = (estimate + h[ti][tj]) / 2;
    }

    void deform(int power, int i0, int j0, float range, float factor)
    {
        if (power == 0)
            return;
        range = range * factor;
        int iEnd = i0 + (1 << power), jEnd = j0 + (1 << power);
        int iMid = (i0 + iEnd) / 2, jMid = (j0 + jEnd) / 2;
        int half = iMid - i0;
        float corners = h[i0][j0] + h[i0][jEnd] + h[iEnd][j0] + h[iEnd][jEnd];
        h[iMid][jMid] = corners / 4 + offset(range);
        edge(iMid, jEnd, iMid, wrap(jEnd + half), i0, jEnd, iEnd, jEnd, range, iMid, jMid);
        edge(iMid, j0, iMid, wrap(j0 - half), i0, j0, iEnd, j0, range, iMid, jMid);
        edge(i0, jMid, wrap(i0 - half), jMid, i0, jEnd, i0, j0, range, iMid, jMid);
        edge(iEnd, jMid, wrap(iEnd + half), jMid, iEnd, jEnd, iEnd, j0, range, iMid, jMid);
        deform(power - 1, i0, j0, range, factor);
        deform(power - 1, iMid, j0, range, factor);
        deform(power - 1, i0, jMid, range, factor);
        deform(power - 1, iMid, jMid, range, factor);
    }
};

}

#endif
