// Placeholder, replaced as the pattern is written.
template <class Visit>
void forEachSitePoint(double, int, int, Visit&&) {}
