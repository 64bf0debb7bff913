// The compiled part of the Python module clusterlab (clusterlab._clusterlab), on the
// library's public face only: clusters as numpy views, the energies, relax, the analysis,
// the records, the search run on the library's threads with the interpreter's lock
// released, and the pictures. The pure-Python part (clusterlab/__init__.py, ase.py) adds
// the ASE round trip and the ASE calculator on top.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clusterlab/clusterlab.h"

namespace py = pybind11;
namespace cl = clusterlab;

namespace {

// ---------------------------------------------------------------------------------------
// Exceptions: clusterlab.Error and the kinds a caller catches by Python's own classes.

PyObject* errorType = nullptr;         // clusterlab.Error(Exception)
// These pointers are filled once, while the module is set up. raise, reading, writing and the
// exception translator use them afterwards, so nothing may raise through them before that.
PyObject* inputErrorType = nullptr;    // clusterlab.InputError(Error, ValueError)
PyObject* missingFileType = nullptr;   // clusterlab.MissingFileError(Error, FileNotFoundError)
PyObject* writeErrorType = nullptr;    // clusterlab.WriteError(Error, OSError)

// Turns a Python exception type and one line of text into a C++ throw: the error is set in the
// interpreter, error_already_set picks it up from there, destructors run on the way out and
// pybind11 hands it back to Python. The calling thread must hold the interpreter's lock.
[[noreturn]] void raise(PyObject* type, const std::string& what)
{
    PyErr_SetString(type, what.c_str());
    throw py::error_already_set();
}

// Makes an exception class and puts it into the module. bases is one type or a tuple of types and
// stays the caller's to release. The dotted name makes Python show the class as
// clusterlab.InputError, without the name of the compiled module.
PyObject* newError(py::module_& m, const char* name, const char* doc, PyObject* bases)
{
    const std::string full = std::string("clusterlab.") + name;
    PyObject* t = PyErr_NewExceptionWithDoc(full.c_str(), doc, bases, nullptr);
    if (!t) throw py::error_already_set();
    // The attribute takes a reference of its own. The one that PyErr_NewExceptionWithDoc returned
    // is never dropped, so the global pointer stays valid even when a user deletes the attribute.
    m.attr(name) = py::handle(t);
    return t;
}

// A symbolic link whose target is gone counts as existing, so a dangling link is reported as bad
// input and not as a missing file. The error_code forms answer false instead of throwing when the
// path cannot be looked at.
bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec) || std::filesystem::is_symlink(path, ec);
}

// A file the library could not find raises MissingFileError, every other line InputError.
template <class F>
auto reading(const std::string& path, F f) -> decltype(f())
{
    try {
        return f();
    } catch (const cl::Error& e) {
        // The path is looked at only after f has failed. Where f released the interpreter's lock,
        // its guard was undone while the exception unwound, so the lock is held again here, as
        // raise needs.
        raise(exists(path) ? inputErrorType : missingFileType, e.what());
    }
}

// The counterpart of reading for calls that write: each cl::Error that leaves f becomes a
// WriteError. Bad options and bad coordinates should therefore be raised before f is entered, or
// they would reach the caller as write failures.
template <class F>
auto writing(F f) -> decltype(f())
{
    try {
        return f();
    } catch (const cl::Error& e) {
        raise(writeErrorType, e.what());
    }
}

// A file name from a str or an os.PathLike.
std::string pathOf(const py::handle& h)
{
    // os.fspath returns a str unchanged, asks a path object for its text and raises TypeError for
    // things like a number or None. It runs Python code, so callers convert their paths before
    // they release the interpreter's lock.
    return py::str(py::module_::import("os").attr("fspath")(h)).cast<std::string>();
}

// None is the one value that means "not given"; everything else must pass pathOf. Callers that
// need a plain string turn the missing value into an empty one with value_or.
std::optional<std::string> optionalPath(const py::object& h)
{
    if (h.is_none()) return std::nullopt;
    return pathOf(h);
}

// ---------------------------------------------------------------------------------------
// Clusters. The Python object owns the face's Cluster; .positions is a view of its
// storage. Storage given up when positions of another size are set is kept until the
// cluster goes, so a view taken before never points at freed memory.

struct PyCluster {
    cl::Cluster c;
    // Gains one buffer with each change of size. Moving a vector keeps the address of its buffer,
    // which is what the earlier numpy views point at; copying the buffers here instead would leave
    // those views dangling.
    std::vector<std::vector<double>> retired;
};

// A name for error messages. The fallback is static because a reference is returned, and a local
// string would be gone by the time the caller reads it.
const std::string& nameOf(const cl::Cluster& c)
{
    static const std::string made = "the cluster";
    return c.name.empty() ? made : c.name;
}

// The positions of an (N, 3) array of real numbers, every one finite.
cl::Positions positionsOf(const py::handle& x, const char* what)
{
    // ensure gives an empty handle instead of throwing when numpy cannot make an array, so the
    // caller gets the message below, which names the argument.
    py::array a = py::array::ensure(x);
    if (!a) throw py::type_error(std::string(what) + " must be an (N, 3) array of real numbers");
    // The kind is checked before the conversion to float64 below, because forcecast would accept
    // bools and would drop the imaginary part of complex numbers.
    const char kind = a.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u')
        throw py::type_error(std::string(what) + " must be real numbers, not dtype " +
                             py::str(a.dtype()).cast<std::string>());
    // An array of shape (0, 3) passes and gives no particles. A plain [] becomes an array of shape
    // (0,) and is refused, and so is a single point given as [x, y, z].
    if (a.ndim() != 2 || a.shape(1) != 3)
        throw py::value_error(std::string(what) + " must be an (N, 3) array, not shape " +
                              py::str(py::getattr(a, "shape")).cast<std::string>());
    // Row-major float64 makes the data one flat run x0 y0 z0 x1 y1 z1 and so on; a strided slice
    // or a column-major array is rearranged into that order. The vector below is a copy, so the
    // result shares nothing with the caller's array.
    auto d = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
    if (!d) throw py::type_error(std::string(what) + " cannot be read as float64");
    std::vector<double> v(d.data(), d.data() + d.size());
    for (double q : v)
        if (!std::isfinite(q)) raise(inputErrorType, std::string(what) + ": a coordinate is not finite");
    return cl::Positions(std::move(v));
}

void checkFinite(const cl::Cluster& c)
{
    for (double q : c.positions.values())
        if (!std::isfinite(q)) raise(inputErrorType, nameOf(c) + ": a coordinate is not finite");
}

// None gives the caller's own default. Something that is not a string is a TypeError, while a
// string that parseUnits refuses is an InputError with the library's line.
cl::Units unitsOf(const py::object& u, cl::Units otherwise)
{
    if (u.is_none()) return otherwise;
    if (!py::isinstance<py::str>(u)) throw py::type_error("units must be a name: rmin, sigma, angstrom or angstrom:SIGMA");
    try {
        return cl::parseUnits(u.cast<std::string>());
    } catch (const cl::Error& e) {
        raise(inputErrorType, e.what());
    }
}

// None means Auto, which leaves the choice to the library. A name that parseFormat refuses becomes
// an InputError here, before the caller has opened or written anything.
cl::Format formatOf(const py::object& f)
{
    if (f.is_none()) return cl::Format::Auto;
    try {
        return cl::parseFormat(f.cast<std::string>());
    } catch (const cl::Error& e) {
        raise(inputErrorType, e.what());
    }
}

// Takes the Python object itself and not a PyCluster&, because the array needs that object as its
// base to keep the storage alive.
py::array_t<double> positionsView(py::object self)
{
    auto& box = self.cast<PyCluster&>();
    std::vector<double>& v = box.c.positions.values();
    const py::ssize_t n = static_cast<py::ssize_t>(v.size() / 3);
    // With no particles there is no storage to point at, so a fresh empty array of shape (0, 3) is
    // returned; it is not tied to the cluster.
    if (n == 0) return py::array_t<double>(std::vector<py::ssize_t>{0, 3});
    // Strides of 24 and 8 bytes describe packed x, y, z rows. Passing self as the base makes numpy
    // share the memory instead of copying it, and holds the cluster for as long as the view lives.
    return py::array_t<double>({n, py::ssize_t(3)}, {py::ssize_t(3 * sizeof(double)), py::ssize_t(sizeof(double))},
                               v.data(), self);
}

void setPositions(PyCluster& box, const py::handle& x)
{
    // The new values are read into a vector of their own before the storage is touched. That makes
    // c.positions = c.positions[::-1] work, where source and target are the same memory, and
    // leaves the cluster unchanged when the input is refused.
    cl::Positions p = positionsOf(x, "positions");
    std::vector<double>& old = box.c.positions.values();
    if (p.values().size() == old.size()) {
        std::copy(p.values().begin(), p.values().end(), old.begin());   // views taken before see the change
        return;
    }
    // Going from 13 to 14 particles needs other storage. The old buffer is moved aside, not freed,
    // so an array taken before still shows the 13 old particles but no longer follows the cluster.
    box.retired.push_back(std::move(old));
    box.c.positions = std::move(p);
}

// Puts a library cluster into the Python-side box. The list of retired buffers starts empty, since
// no view can exist of storage that was only now handed over.
PyCluster wrap(cl::Cluster c)
{
    PyCluster b;
    b.c = std::move(c);
    return b;
}

// A cluster, or an (N, 3) array taken in our unit, as positions in our unit.
struct Input {
    // Exactly one of the two is in use: a set pointer means a Cluster in its own unit, null means
    // that ourUnit holds the coordinates. The pointer is borrowed from the Python object, so an
    // Input must not outlive the call whose argument it came from.
    const cl::Cluster* cluster = nullptr;
    cl::Positions ourUnit;
};

// Lets the energy functions take either kind of argument. A Cluster is used in place without a
// copy, an array is converted and checked by positionsOf; both ways the coordinates are finite
// when this returns.
Input inputOf(const py::handle& x)
{
    Input in;
    if (py::isinstance<PyCluster>(x)) {
        in.cluster = &x.cast<PyCluster&>().c;
        checkFinite(*in.cluster);
    } else {
        in.ourUnit = positionsOf(x, "x");
    }
    return in;
}

// Copies a flat x, y, z list into a new (N, 3) array that Python owns: 39 values give 13 rows. The
// length must be a multiple of 3, because the row count is rounded down while all the values are
// copied.
py::array_t<double> pointsArray(const std::vector<double>& v)
{
    py::array_t<double> a(std::vector<py::ssize_t>{static_cast<py::ssize_t>(v.size() / 3), 3});
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

py::array_t<double> valuesArray(const std::vector<double>& v)
{
    py::array_t<double> a(static_cast<py::ssize_t>(v.size()));
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

// ---------------------------------------------------------------------------------------
// Long work on a thread of its own while the calling thread waits with the interpreter's
// lock released, looks at the signals at least every 0.1 s (Ctrl-C asks the work to stop
// and raises KeyboardInterrupt once it has), and runs what the work handed over (the
// search's new bests) on the calling thread.

struct Mailbox {
    // Guards done and calls, which the worker writes and the calling thread reads. The calling
    // thread gives up the interpreter's lock before it waits for this mutex.
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::deque<std::function<void()>> calls;   // run on the calling thread, lock held

    // May be called from a thread that does not hold the interpreter's lock, as long as making and
    // moving f touches no Python object. The mutex is let go before the notify, so the woken
    // thread does not run straight into it.
    void post(std::function<void()> f)
    {
        {
            std::lock_guard<std::mutex> g(mutex);
            calls.push_back(std::move(f));
        }
        wake.notify_all();
    }
};

// Starts work on a new thread and stays in a loop of waiting, running handed-over calls and
// checking signals until the work is done. It must be entered with the interpreter's lock held and
// returns with it held. stop is a copy of the token, so a request reaches the work only through
// state that the copies share.
void runWatched(const std::function<void()>& work, cl::StopToken stop, Mailbox& box)
{
    std::exception_ptr failed;
    std::optional<py::error_already_set> pending;   // KeyboardInterrupt or the callback's error
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception that leaves a thread's function ends the process, so whatever work
            // throws is stored. The calling thread reads it after the join, which makes the plain
            // variable safe to share.
            failed = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> g(box.mutex);
            box.done = true;
        }
        box.wake.notify_all();
    });
    // Each round sleeps until a call is posted, the work is done or 100 ms have passed, and then
    // does its Python work with the interpreter's lock held.
    for (;;) {
        std::deque<std::function<void()>> calls;
        bool done = false;
        {
            // The order of these two guards matters. They are undone in reverse, so the mutex is
            // free before the thread waits for the interpreter's lock; the other way round the
            // worker could be stuck in post behind unrelated Python code.
            py::gil_scoped_release unlocked;
            std::unique_lock<std::mutex> lock(box.mutex);
            box.wake.wait_for(lock, std::chrono::milliseconds(100), [&] { return box.done || !box.calls.empty(); });
            // Taking the whole queue out lets the callbacks below run without the mutex, so the
            // worker can go on posting while a slow callback is busy.
            calls.swap(box.calls);
            // Read under the same lock as the swap. Once done is seen, all that the work posted
            // before it finished is already in calls, so no last new best is lost.
            done = box.done;
        }
        for (auto& call : calls) {
            if (pending) break;   // after an error no more callbacks, only the wait
            try {
                // Runs the user's Python code. An error it raises is not thrown from here, because
                // leaving now would destroy a running std::thread, which ends the process. It is
                // kept, the work is asked to stop, and the loop goes on until the work has ended.
                call();
            } catch (py::error_already_set& e) {
                pending.emplace(std::move(e));
                stop.requestStop();
            }
        }
        // Python's own signal handler only sets a flag; this call runs the handler proper, which
        // by default raises KeyboardInterrupt. Python does that on its main thread alone, so on
        // another thread the call returns 0 and Ctrl-C is not noticed here.
        if (PyErr_CheckSignals() != 0) {
            if (!pending) {
                pending.emplace();   // takes the raised KeyboardInterrupt
            } else {
                // The first error wins. A second Ctrl-C, or one after a callback has failed, is
                // dropped, as an error left set in the interpreter would disturb the Python calls
                // that follow.
                PyErr_Clear();
            }
            stop.requestStop();
        }
        // Tested after the callbacks and the signals, not right after the wait, so that the last
        // batch of calls still runs and a Ctrl-C during the last round is still raised.
        if (done) break;
    }
    {
        py::gil_scoped_release unlocked;
        // The worker has at most its notify left to do, so this is short. It must come before
        // failed is read and before box or the caller's variables go out of scope.
        worker.join();
    }
    // An interrupt or a callback's error takes precedence over an error of the work itself, which
    // may be no more than a result of being stopped.
    if (pending) {
        // restore puts the stored error back into the interpreter, and the new error_already_set
        // takes it from there with its traceback.
        pending->restore();
        throw py::error_already_set();
    }
    // Thrown again on the calling thread, with the interpreter's lock held, so callers can catch
    // cl::Error as if they had called the work directly.
    if (failed) std::rethrow_exception(failed);
}

// ---------------------------------------------------------------------------------------
// The search.

struct Best {
    // The struct holds plain C++ values and no Python object, so the search's threads can fill and
    // copy one without the interpreter's lock. The defaults are those of an ordinary new best;
    // passRecorded changes steps and source.
    int n = 0;
    double energy = 0.0;
    double previous = 0.0;
    long steps = 0;
    double seconds = 0.0;
    std::string source = "search";
};

// Carries the search's events over to Python: the overrides pack their arguments into a Best, and
// hand posts it to the mailbox that runWatched empties on the calling thread.
class CallbackObserver : public cl::SearchObserver {
public:
    // Keeps a reference to the mailbox and a counted reference to the callback, so the box must
    // outlive the observer, and the observer must be made and destroyed with the interpreter's
    // lock held.
    CallbackObserver(Mailbox& box, py::object onBest) : box_(box), onBest_(std::move(onBest)) {}

    void recorded(int n, double energy, double previous, long steps, double seconds) override
    {
        Best b;
        b.n = n;
        b.energy = energy;
        b.previous = previous;
        b.steps = steps;
        b.seconds = seconds;
        hand(b);
    }
    void passRecorded(int n, double energy, const std::string& source) override
    {
        Best b;
        b.n = n;
        b.energy = energy;
        // A record of the table pass has no step count, which -1 marks. previous and seconds are
        // not given by this event and stay 0.
        b.steps = -1;
        b.source = source;
        hand(b);
    }

private:
    void hand(const Best& b)
    {
        // Without a callback nothing is queued, so the calling thread is not woken for each new
        // best. This is a bare pointer comparison and needs no interpreter's lock.
        if (onBest_.is_none()) return;
        // The closure takes this and the Best, not a copy of onBest_: copying a py::object changes
        // its reference count, which is not allowed on a thread without the interpreter's lock.
        // The observer must therefore live until the queue has been emptied.
        box_.post([this, b] { onBest_(b); });
    }
    Mailbox& box_;
    py::object onBest_;
};

std::pair<int, int> sizesOf(const py::handle& sizes)
{
    // bool is a subclass of int in Python, so without this test sizes=True would pass the next one
    // and search size 1.
    if (py::isinstance<py::bool_>(sizes)) throw py::type_error("sizes must be a size, a range or (first, last)");
    if (py::isinstance<py::int_>(sizes)) {
        const int n = sizes.cast<int>();
        return {n, n};
    }
    // A Python range leaves its end out, while the library's last size is included: range(13, 151)
    // becomes 13 and 150. Only a step of 1 fits a first and a last size, so range(13, 151, 2) is
    // refused.
    if (py::isinstance(sizes, py::module_::import("builtins").attr("range"))) {
        const long start = sizes.attr("start").cast<long>(), stop = sizes.attr("stop").cast<long>(),
                   step = sizes.attr("step").cast<long>();
        if (step != 1 || stop <= start) throw py::value_error("sizes: a range of sizes rises by 1 and is not empty");
        return {static_cast<int>(start), static_cast<int>(stop - 1)};
    }
    // A pair is taken as it stands, with its end included: (13, 150) means 13 to 150. The order
    // and the limits of the two are not looked at here. A list of two sizes is not accepted.
    if (py::isinstance<py::tuple>(sizes) && py::len(sizes) == 2) {
        auto t = sizes.cast<py::tuple>();
        return {t[0].cast<int>(), t[1].cast<int>()};
    }
    throw py::type_error("sizes must be a size, a range or (first, last)");
}

cl::SearchResult runSearch(const py::object& sizes, const py::object& time, const py::object& steps,
                           const py::object& target, const py::object& walkers, const py::object& seed, bool unbiased,
                           const py::object& table, const py::object& onBest, const py::object& log,
                           const py::object& keep, const py::object& stop, bool plain, double temperature, double step,
                           const py::object& start, const py::object& reference, bool tablePass, bool tablePassOnly,
                           bool campaign)
{
    cl::SearchOptions o;
    std::tie(o.first, o.last) = sizesOf(sizes);
    // For this and the other optional arguments None leaves the value that SearchOptions starts
    // with, so those defaults are kept in one place, in the library.
    if (!time.is_none()) o.seconds = time.cast<double>();
    if (!steps.is_none()) o.steps = steps.cast<long>();
    if (!target.is_none()) o.target = target.cast<double>();
    if (!walkers.is_none()) {
        o.walkers = walkers.cast<int>();
        if (o.walkers < 1) raise(inputErrorType, "-j needs a number of walkers from 1 to 4096");
    }
    if (!seed.is_none()) {
        const long long s = seed.cast<long long>();
        // Tested while the number is still signed: the cast below would turn -1 into
        // 18446744073709551615 and take it for a proper seed.
        if (s < 0) raise(inputErrorType, "--seed needs a whole number of 0 or more");
        o.seed = static_cast<std::uint64_t>(s);
    }
    o.unbiased = unbiased;
    o.table = pathOf(table);
    o.log = optionalPath(log).value_or("");
    if (!keep.is_none()) {
        o.keep = keep.cast<int>();
        if (o.keep < 1) raise(inputErrorType, "--keep needs a number of minima from 1 to 1000");
    }
    o.plain = plain;
    o.temperature = temperature;
    o.step = step;
    o.from = optionalPath(start).value_or("");
    o.reference = optionalPath(reference).value_or("");
    o.tablePass = tablePass;
    o.tablePassOnly = tablePassOnly;
    o.campaign = campaign;
    // Without a token from the caller the search gets a fresh one, so Ctrl-C ends this search and
    // no other. A token passed in is the one that Ctrl-C or a failing callback sets, so the caller
    // finds it set afterwards.
    o.stop = stop.is_none() ? cl::StopToken() : stop.cast<cl::StopToken>();

    // box, observer and result are used by the worker through references. runWatched joins the
    // worker before it returns or throws, so they outlive it; box is declared first because the
    // observer refers to it.
    Mailbox box;
    CallbackObserver observer(box, onBest);
    cl::SearchResult result;
    try {
        runWatched([&] { result = cl::search(o, &observer); }, o.stop, box);
    } catch (const cl::Error& e) {
        // Covers what search throws, such as refused options. An error of the callback and
        // KeyboardInterrupt are of another type and pass through this handler unchanged.
        raise(inputErrorType, e.what());
    }
    // A run that ended before any size began (a table that cannot be read or locked, a
    // start file that does not fit) is the command's one line as an exception.
    bool began = false;
    // One size with a step done, or with a result other than Skipped, is enough to count as begun.
    // From then on problems are not raised but stay in the returned result.
    for (const cl::SizeSummary& s : result.sizes) began = began || s.steps > 0 || s.result != cl::SizeResult::Skipped;
    // A run that was asked to stop before its first step is not a failure, so it returns its
    // summary even when no size had begun.
    if (!began && !result.problems.empty() && !o.stop.stopRequested()) {
        const std::string& why = result.problems.front();
        // The kind of exception is read from the wording of the library's line, so changing either
        // phrase there would turn a MissingFileError into a plain InputError.
        const bool missing = why.find("No such file") != std::string::npos || why.find("does not exist") != std::string::npos;
        raise(missing ? missingFileType : inputErrorType, why);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Pictures.

cl::PictureOptions pictureOptions(int width, int height, int mode, bool labels, bool fit, bool shaded,
                                  const py::object& rotate, double radius, const std::string& background,
                                  int antialias, const py::object& labelScale, const std::string& projection,
                                  const std::string& colour, bool outline)
{
    cl::PictureOptions p;
    p.width = width;
    p.height = height;
    p.mode = mode;
    p.labels = labels;
    p.fit = fit;
    p.shaded = shaded;
    // Any Python sequence of numbers will do, but it must have exactly three: (90, 0, 0) is taken,
    // 90 and 0 alone are refused. None leaves the default view.
    if (!rotate.is_none()) {
        const auto r = rotate.cast<std::vector<double>>();
        if (r.size() != 3) raise(inputErrorType, "bad --rotate: give three angles in degrees, AX,AY,AZ");
        p.rotate = r;
    }
    p.radius = radius;
    // The word must match exactly, in lower case. An unknown one is raised here, so that a typing
    // error is not drawn as the default background.
    if (background == "white") p.background = cl::Background::White;
    else if (background == "black") p.background = cl::Background::Black;
    else if (background == "transparent") p.background = cl::Background::Transparent;
    else raise(inputErrorType, "bad --background '" + background + "': give white, black or transparent");
    p.antialias = antialias;
    // Three kinds of value arrive here: the text "auto", stored as -1; None, which leaves the
    // default; and a number, handled below.
    if (py::isinstance<py::str>(labelScale)) {
        if (labelScale.cast<std::string>() != "auto") raise(inputErrorType, "bad --label-scale: give 1 to 16, or auto");
        p.labelScale = -1;
    } else if (!labelScale.is_none()) {
        p.labelScale = labelScale.cast<int>();
        // This also keeps -1 from being passed as a number, so the mark for "auto" can only come
        // from the word itself.
        if (p.labelScale < 1) raise(inputErrorType, "bad --label-scale '" + std::to_string(p.labelScale) + "': give 1 to 16, or auto");
    }
    // Only orthographic sets a flag; perspective is what the options start with, so the second
    // test merely refuses other words.
    if (projection == "orthographic") p.orthographic = true;
    else if (projection != "perspective")
        raise(inputErrorType, "bad --projection '" + projection + "': give perspective or orthographic");
    // Passed on without a check, unlike the words above: the table of colour names is not kept in
    // this function.
    p.colour = colour;
    p.outline = outline;
    return p;
}

py::bytes pngBytes(const cl::Cluster& c, const cl::PictureOptions& p)
{
    // Done before the interpreter's lock is released, because it raises a Python exception when a
    // coordinate is not finite.
    checkFinite(c);
    std::vector<unsigned char> bytes;
    {
        py::gil_scoped_release unlocked;
        try {
            bytes = cl::renderPng(c, p);
        } catch (const cl::Error& e) {
            // The handler lies inside the block that released the interpreter's lock, so the lock
            // has to be taken back before raise touches Python. In render the try is outside that
            // block, and the lock is back by itself.
            py::gil_scoped_acquire locked;
            raise(inputErrorType, e.what());
        }
    }
    // Copies the picture into a Python bytes object, which is possible only now that the lock is
    // held again. The length is passed because PNG data contains zero bytes.
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// ---------------------------------------------------------------------------------------
// Records.

py::dict rowDict(const cl::OverviewRow& r, bool withReference)
{
    py::dict d;
    d["n"] = r.n;
    d["energy"] = r.energy;
    // The test on n avoids a division by zero. A pair with energy -1.0 gives -0.5.
    d["energy_per_particle"] = r.n > 0 ? r.energy / r.n : 0.0;
    d["record_file"] = r.recordFile;
    d["check"] = r.check;
    d["file_energy"] = r.fileEnergy;
    // A negative type means that none is known and becomes None, so that Python code does not take
    // -1 for a real structure type.
    d["type"] = r.type >= 0 ? py::object(py::int_(r.type)) : py::object(py::none());
    d["label"] = r.label;
    // The two keys are left out, not set to None, when no reference list was given, so a table
    // made of these rows has no empty columns.
    if (withReference) {
        d["reference"] = r.reference;
        d["verdict"] = r.verdict;
    }
    d["breaks_pair_rule"] = r.breaksPairRule;
    // The amount means something only when the rule is broken; otherwise it is None and not a
    // misleading 0.0.
    d["from_above"] = r.breaksPairRule ? py::object(py::float_(r.fromAbove)) : py::object(py::none());
    return d;
}

// Its first lines take the place of the signature that pybind11 would print, which is switched off
// below. The defaults named here repeat those of the py::arg list at m.def("search"), so the two
// have to be changed together.
const char* kSearchDoc = R"doc(search(sizes, time=None, steps=None, target=None, walkers=None, seed=None,
       unbiased=False, table="TabPot.dat", on_best=None, log=None, keep=None, *,
       stop=None, plain=False, temperature=0.8, step=0.4, start=None,
       reference=None, table_pass=True, table_pass_only=False, campaign=False)

Unattended search for new best clusters, as ``clustertool search`` runs it.

Basin hopping (perturb, relax with L-BFGS, accept by the Metropolis rule at kT
0.8, step size adapted towards half the moves accepted, starting from 0.4) on
``walkers`` threads (default: one per core) that share the best. Besides random
moves it moves the particle of highest energy to the best growth site, and it
starts from the table's records of N, N-1 (plus a particle at its best site) and
N+1 (less its weakest particle) and from cuts of fcc, icosahedral and decahedral
lattices. Every new best is polished, its energy recomputed as the viewer computes
it, and written to the table and ``da%03d.000`` beside it under the folder lock,
exactly as key ``u`` records one; the viewer, ``clustertool relax`` and any number
of searches may share the folder. A range of sizes is searched one size after
another, each with an equal share of the time left (without a budget: rounds of
60 s per size until Ctrl-C), and ends with the table pass.

sizes      a size (38), a range of sizes (range(13, 151) is 13..150) or (13, 150);
           2..1612
time       wall-time budget of the whole run in seconds (--time)
steps      basin-hopping steps per size (--steps)
target     stop the (single) size at this energy (--target)
walkers    walkers per size (-j); with one walker and a seed the run is repeatable
           and writes the same table line and record file as
           ``clustertool search N --steps K --seed S -j 1``
seed       the seed of the walkers' random numbers (--seed)
unbiased   from random clusters only, with the unbiased moves: no lattice cuts, no
           records of the table, no start file (--unbiased)
table      the best-energy table; records go beside it (--table); it must exist
           (clusterlab.Table.create makes an empty one)
on_best    called as on_best(best) on the calling thread for every new best, with
           best.n, best.energy, best.previous (the table's entry before, 0: none),
           best.steps, best.seconds and best.source ("search", or "neighbour up" /
           "neighbour down" for a record of the table pass); an exception it raises
           stops the search and is raised once it has stopped
log        a JSON Lines log of the run (--log)
keep       the number of lowest distinct minima written per size to
           da%03d.min.xyz beside the table (--keep)
stop       a clusterlab.StopToken: the search ends soon after its request_stop()
plain, temperature, step, start, reference, table_pass, table_pass_only
           --plain, --temperature, --step, --from, --reference, --no-table-pass
           (table_pass=False) and --table-pass (table_pass_only=True)
campaign   a range's time by rounds (--campaign, with time): a first share for
           every size, then rounds for the sizes that need it; each size's
           summary has its rounds

The search runs on the library's threads with the interpreter's lock released;
other Python threads go on meanwhile. Ctrl-C stops it cleanly: every record it
made is kept and KeyboardInterrupt is raised within about a second.

Returns a SearchResult: one SizeSummary per size asked for (n, best, table,
result "recorded" / "kept" / "failed" / "skipped", steps, quenches, seconds),
the exit status the command would give (status) and the lines it would print on
standard error (problems); str() of it is the command's summary table. Options the
command refuses raise InputError (a ValueError) with its line, as does a run that
cannot begin (a table that cannot be read or locked).
)doc";

}  // namespace

// Runs once, when Python first imports the compiled module. The exception classes come first
// because everything after them may raise. Most functions follow one pattern: turn the Python
// arguments into C++ options, check the coordinates, do the library call, some of them with the
// interpreter's lock released, and convert the result with the lock held.
PYBIND11_MODULE(_clusterlab, m)
{
    m.doc() = "The compiled part of clusterlab; import clusterlab instead.";
    // Every docstring starts with its own call line, in the words of the README.
    py::options options;
    // The setting lasts as long as the options object lives, so that object has to stay in scope
    // until the last function is defined.
    options.disable_function_signatures();

    // Error must be made before the three others, since each of them names it as its first base.
    errorType = newError(m, "Error", "What clusterlab raises: the one line the command line prints.", PyExc_Exception);
    {
        // With two bases the error is caught by except clusterlab.Error as well as by except
        // ValueError. The new class holds its own references to its bases, so the tuple may go at
        // the end of the block.
        py::tuple bases = py::make_tuple(py::handle(errorType), py::handle(PyExc_ValueError));
        inputErrorType = newError(m, "InputError", "Bad input: a bad file, size, option or value (a ValueError).", bases.ptr());
    }
    {
        // FileNotFoundError is itself an OSError in Python, so a caller who catches OSError gets
        // missing files as well as write failures.
        py::tuple bases = py::make_tuple(py::handle(errorType), py::handle(PyExc_FileNotFoundError));
        missingFileType = newError(m, "MissingFileError", "A file that is not there (a FileNotFoundError).", bases.ptr());
    }
    {
        py::tuple bases = py::make_tuple(py::handle(errorType), py::handle(PyExc_OSError));
        writeErrorType = newError(m, "WriteError", "A file, a lock or a record that cannot be written (an OSError).", bases.ptr());
    }
    // The net for library errors that no reading, writing or catch clause has turned into a Python
    // exception, as in energy, analyse or relax; they become InputError. Exceptions of other types
    // leave the lambda again, and pybind11 offers them to its other translators.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const cl::Error& e) {
            PyErr_SetString(inputErrorType, e.what());
        }
    });

    m.attr("ARGON_SIGMA_ANGSTROM") = cl::kArgonSigmaAngstrom;
    m.attr("LARGEST_RECORD_SIZE") = cl::kLargestRecordSize;

    // --- clusters and files ---
    py::class_<PyCluster>(m, "Cluster", R"doc(A cluster: its positions in the unit of the file it came from.

Cluster(positions, units="rmin") makes one of an (N, 3) array. ``positions`` is an
(N, 3) float64 numpy array viewing the cluster's own storage: change it in place
(c.positions[0, 0] += 0.1) or set a new array. ``units`` names the unit: "rmin" (our
unit, the pair minimum at 1; our cluster files), "sigma" (pair minimum at 2^(1/6);
XYZ files and lists unless they say otherwise) or "angstrom:SIGMA". A cluster read
from a file and left unchanged is written and computed with exactly as the command
line does with that file.)doc")
        .def(py::init([](const py::handle& positions, const py::object& units) {
                 // The coordinates are copied, so later changes to the caller's array do not reach
                 // the cluster. units=None means rmin here, whereas read leaves unset units to the
                 // library.
                 return wrap(cl::Cluster(positionsOf(positions, "positions"), unitsOf(units, cl::Units::rmin())));
             }),
             py::arg("positions"), py::arg("units") = py::none())
        .def_property("positions", &positionsView, &setPositions,
                      "The (N, 3) float64 positions in the cluster's unit (a view of its storage).")
        .def_property_readonly("units", [](const PyCluster& b) { return cl::unitsName(b.c.units); },
                               "The unit of the positions: rmin, sigma or angstrom:SIGMA.")
        .def_property_readonly("sigma_angstrom", [](const PyCluster& b) { return b.c.units.sigmaAngstrom; },
                               "Sigma in angstrom of the angstrom unit (argon's 3.405 unless the unit names another).")
        .def_property_readonly("format", [](const PyCluster& b) -> py::object {
            // Auto stands for a cluster that was not read from a file, so Python gets None and not
            // a format name.
            if (b.c.format == cl::Format::Auto) return py::none();
            return py::str(cl::formatName(b.c.format));
        }, "The format it was read from (cluster, xyz or list), None for a made cluster.")
        .def_property_readonly("name", [](const PyCluster& b) { return b.c.name; }, "The file it was read from.")
        .def_property("symbols", [](const PyCluster& b) { return b.c.symbols; },
                      [](PyCluster& b, std::vector<std::string> s) { b.c.symbols = std::move(s); },
                      "XYZ: each atom's symbol (empty: argon, Ar).")
        .def_property("comment", [](const PyCluster& b) { return b.c.comment; },
                      [](PyCluster& b, std::string s) { b.c.comment = std::move(s); }, "XYZ: the frame's comment line.")
        .def_property_readonly("frame", [](const PyCluster& b) { return b.c.frame; },
                               "The 1-based frame of the file it is (0: made).")
        .def_property_readonly("frame_count", [](const PyCluster& b) { return b.c.frameCount; }, "The frames its file held.")
        .def("__len__", [](const PyCluster& b) { return b.c.size(); })
        .def("in_our_unit", [](const PyCluster& b) { return pointsArray(b.c.inOurUnit().values()); },
             "The positions in our unit (pair minimum at 1), exactly the readers' while unchanged.")
        .def("cluster_file_text", [](const PyCluster& b) { checkFinite(b.c); return b.c.clusterFileText(); },
             "The cluster-file text kelvix and the viewer get for it.")
        .def("copy", [](const PyCluster& b) { return wrap(b.c); }, "A copy with storage of its own.")
        .def("__repr__", [](const PyCluster& b) {
            std::string s = "<clusterlab.Cluster of " + std::to_string(b.c.size()) + " particles in " + cl::unitsName(b.c.units);
            if (!b.c.name.empty()) s += " from " + b.c.name;
            return s + ">";
        });

    m.def("read", [](const py::object& path, const py::object& units, const py::object& frame, const py::object& format) {
        // The path and the options are converted up front, because that runs Python code and the
        // interpreter's lock is released inside the lambda below.
        const std::string p = pathOf(path);
        cl::ReadOptions o;
        o.format = formatOf(format);
        // None leaves o.units unset, which is different from asking for sigma: the library can
        // then go by what the file says. The sigma given here is not used, as unitsOf falls back
        // on it for None alone.
        if (!units.is_none()) o.units = unitsOf(units, cl::Units::sigma());
        if (!frame.is_none()) o.frame = frame.cast<int>();
        return reading(p, [&] {
            // Lets other Python threads run while the file is read. PyCluster is plain C++, so
            // wrapping the result is allowed without the lock; pybind11 makes the Python object
            // after the guard has gone.
            py::gil_scoped_release unlocked;
            return wrap(cl::read(p, o));
        });
    }, py::arg("path"), py::arg("units") = py::none(), py::arg("frame") = py::none(), py::arg("format") = py::none(),
       R"doc(read(path, units=None, frame=None, format=None) -> Cluster

Reads one frame of a file, as clustertool does: our cluster file, XYZ or extended
XYZ (a trajectory: frame 1 the first, -1 the last, the default) or a coordinate
list; the format by extension, then by content, unless format names it ("cluster",
"xyz", "extxyz", "list"). units ("rmin", "sigma", "angstrom", "angstrom:SIGMA")
is for XYZ files and lists; unset, a file's own units=U, else sigma. Our cluster
files are always in our unit. MissingFileError (a FileNotFoundError) for a file
that is not there, InputError (a ValueError) for a bad one, with the command
line's line.)doc");

    m.def("read_frames", [](const py::object& path, const py::object& units, const py::object& format) {
        const std::string p = pathOf(path);
        cl::ReadOptions o;
        o.format = formatOf(format);
        if (!units.is_none()) o.units = unitsOf(units, cl::Units::sigma());
        return reading(p, [&] {
            std::vector<cl::Cluster> frames;
            {
                // The block ends before the list is built, because creating Python objects needs
                // the interpreter's lock.
                py::gil_scoped_release unlocked;
                frames = cl::readFrames(p, o);
            }
            py::list r;
            // Each frame is moved out of the vector, so the coordinates of a long trajectory are
            // not held twice.
            for (cl::Cluster& c : frames) r.append(wrap(std::move(c)));
            return r;
        });
    }, py::arg("path"), py::arg("units") = py::none(), py::arg("format") = py::none(),
       "read_frames(path, units=None, format=None) -> list of Cluster\n\nEvery frame of a file, as read() reads one.");

    m.def("write", [](const PyCluster& b, const py::object& path, const py::object& format, const py::object& units,
                      const py::object& element) {
        // Refuses bad coordinates with an InputError before the path is touched. Inside writing
        // the same fault, thrown by the library, would come out as a WriteError.
        checkFinite(b.c);
        cl::WriteOptions o;
        o.format = formatOf(format);
        if (!units.is_none()) o.units = unitsOf(units, cl::Units::sigma());
        if (!element.is_none()) o.element = element.cast<std::string>();
        const std::string p = pathOf(path);
        writing([&] {
            py::gil_scoped_release unlocked;
            cl::write(b.c, p, o);
        });
    }, py::arg("cluster"), py::arg("path"), py::arg("format") = py::none(), py::arg("units") = py::none(),
       py::arg("element") = py::none(),
       R"doc(write(cluster, path, format=None, units=None, element=None)

Writes the cluster as clustertool convert (and relax, for a relaxed cluster) writes
it: the format by extension (.xyz, .extxyz; else our cluster file) unless format
names it; units for XYZ files and lists (default: the cluster's own where it was read
from one, else sigma); element one symbol for every atom of an XYZ file. The file is
written atomically: a failure (WriteError, an OSError) leaves no file and keeps an
old one whole.)doc");

    m.def("file_text", [](const PyCluster& b, const std::string& format, const py::object& units, const py::object& element) {
        checkFinite(b.c);
        cl::WriteOptions o;
        if (!units.is_none()) o.units = unitsOf(units, cl::Units::sigma());
        if (!element.is_none()) o.element = element.cast<std::string>();
        // The argument is a std::string, so it goes back into a Python str to pass through the
        // same parser and the same error as in the other functions.
        const cl::Format f = formatOf(py::str(format));
        // Auto would need a file name to go by, and there is none here, so it means our cluster
        // file.
        return cl::fileText(b.c, f == cl::Format::Auto ? cl::Format::Cluster : f, o);
    }, py::arg("cluster"), py::arg("format") = "cluster", py::arg("units") = py::none(), py::arg("element") = py::none(),
       "file_text(cluster, format='cluster', units=None, element=None) -> str\n\nThe text write() would write.");

    // --- energy ---
    m.def("energy", [](const py::handle& x) {
        // The Input borrows the cluster from x, which Python holds until the call returns. A
        // Cluster and an array go to different overloads, since only the Cluster brings a unit of
        // its own.
        const Input in = inputOf(x);
        return in.cluster ? cl::energy(*in.cluster) : cl::energy(in.ourUnit);
    }, py::arg("x"), R"doc(energy(x) -> float

The Lennard-Jones energy in epsilon, the viewer's exact sum (its pair order, to the
last bit what clustertool info and the status report print). x is a Cluster or an
(N, 3) array in our unit (the pair minimum at 1). Particles at one place give inf.)doc");

    m.def("energy_gradient", [](const py::handle& x) {
        const Input in = inputOf(x);
        cl::EnergyGradient g;
        {
            py::gil_scoped_release unlocked;
            // Both overloads return plain C++ values, so the whole sweep can run without the lock;
            // the arrays are made after the block.
            g = in.cluster ? cl::energyGradient(*in.cluster) : cl::energyGradient(in.ourUnit);
        }
        return py::make_tuple(g.energy, pointsArray(g.gradient));
    }, py::arg("x"), R"doc(energy_gradient(x) -> (energy, gradient)

The energy and its (N, 3) gradient in one fast sweep (kelvix's fused sweep; its
energy may differ from energy(x) in the last bits). For a Cluster the gradient is per
length of its own unit; for an array, of our unit.)doc");

    m.def("particle_energies", [](const py::handle& x) {
        const Input in = inputOf(x);
        return valuesArray(in.cluster ? cl::particleEnergies(*in.cluster) : cl::particleEnergies(in.ourUnit));
    }, py::arg("x"), R"doc(particle_energies(x) -> array of N

The energy of each particle with all the others, the sum of its pair terms (the
search's per-particle energies: they add up to twice the energy).)doc");

    m.def("gradient_norm", [](const PyCluster& b) { checkFinite(b.c); return cl::maxGradientNorm(b.c); }, py::arg("cluster"),
          "gradient_norm(cluster) -> float\n\nThe largest per-particle gradient norm, as the status report shows it (|g|).");

    m.def("_lj_energy_forces", [](const py::handle& positions, double sigma, double epsilon, bool perAtom) {
        cl::Positions x = positionsOf(positions, "positions");
        // The library's length unit is the pair minimum, which lies at 2^(1/6) sigma: about 3.822
        // for a sigma of 3.405.
        const double rmin = std::pow(2.0, 1.0 / 6.0) * sigma;
        py::object energies = py::none();
        cl::EnergyGradient g;
        std::vector<double> pe;
        {
            py::gil_scoped_release unlocked;
            // positionsOf made x a copy, so scaling it in place does not change the caller's
            // positions.
            for (double& q : x.values()) q /= rmin;
            g = cl::energyGradient(x);
            if (perAtom) pe = cl::particleEnergies(x);
        }
        py::array_t<double> f(std::vector<py::ssize_t>{static_cast<py::ssize_t>(g.gradient.size() / 3), 3});
        double* out = f.mutable_data();
        // The gradient is per reduced length and in units of epsilon; dividing by rmin and
        // multiplying by epsilon restores the caller's units, and the minus sign turns a gradient
        // into a force. With sigma and epsilon both 1, k is about -0.891.
        const double k = -epsilon / rmin;
        for (std::size_t i = 0; i < g.gradient.size(); ++i) out[i] = k * g.gradient[i];
        if (perAtom) {
            // Each pair is counted in full for both of its particles, so the values add up to
            // twice the energy. Halving shares each pair: two particles at the pair minimum get
            // -0.5 epsilon each, and together -1 epsilon.
            for (double& e : pe) e *= 0.5 * epsilon;
            energies = valuesArray(pe);
        }
        return py::make_tuple(epsilon * g.energy, f, energies);
    }, py::arg("positions"), py::arg("sigma"), py::arg("epsilon"), py::arg("per_atom") = false,
       "The ASE calculator's sweep: energy, forces and (per_atom) atom energies of positions in sigma's length.");

    // --- relax ---
    py::class_<cl::RelaxResult>(m, "RelaxResult", "What relax() gives: the relaxed cluster, its energy, the evaluations and passes.")
        .def_property_readonly("cluster", [](const cl::RelaxResult& r) { return wrap(r.cluster); },
                               "The relaxed cluster, in the input's format and units.")
        .def_readonly("start_energy", &cl::RelaxResult::startEnergy)
        .def_readonly("energy", &cl::RelaxResult::energy, "The final energy.")
        .def_readonly("evaluations", &cl::RelaxResult::evaluations)
        .def_readonly("passes", &cl::RelaxResult::passes)
        .def("__repr__", [](const cl::RelaxResult& r) {
            return "<clusterlab.RelaxResult energy=" + py::repr(py::float_(r.energy)).cast<std::string>() +
                   " evaluations=" + std::to_string(r.evaluations) + " passes=" + std::to_string(r.passes) + ">";
        });

    m.def("relax", [](const PyCluster& b, const std::string& method, const py::object& kelvix) {
        checkFinite(b.c);
        cl::RelaxOptions o;
        // The two names are compared exactly, and any other is refused before a thread is started.
        if (method == "kelvix") o.method = cl::RelaxMethod::Kelvix;
        else if (method == "converge") o.method = cl::RelaxMethod::Converge;
        else raise(inputErrorType, "method is kelvix or converge, not '" + method + "'");
        if (!kelvix.is_none()) o.kelvix = pathOf(kelvix);
        // A token for this one call: Ctrl-C during this relax does not stop a search or another
        // relax in the same process.
        o.stop = cl::StopToken();
        // relax posts no calls, so the box serves only to tell that the work is done. It still
        // goes through runWatched for the sake of Ctrl-C and of the released interpreter's lock.
        Mailbox box;
        cl::RelaxResult r;
        // The worker writes r and the calling thread reads it after the join inside runWatched. A
        // cl::Error is not caught here; the module's translator makes it an InputError.
        runWatched([&] { r = cl::relax(b.c, o); }, o.stop, box);
        return r;
    }, py::arg("cluster"), py::arg("method") = "kelvix", py::arg("kelvix") = py::none(),
       R"doc(relax(cluster, method="kelvix", kelvix=None) -> RelaxResult

Relaxes a cluster to its local minimum, as clustertool relax does:
  "kelvix"    kelvix's exact conjugate-gradient passes: the kelvix program itself
              runs on the cluster, so write(result.cluster, path) leaves byte for
              byte the file clustertool relax leaves;
  "converge"  L-BFGS until the energy stops falling (relax --converge).
Returns the relaxed cluster (in the input's format and units), start_energy, energy,
evaluations and passes. kelvix is found beside the library, where it was installed or
built, or on PATH (kelvix= names another). Ctrl-C stops a converge run (its cluster
is dropped) and raises KeyboardInterrupt; a kelvix run ends first. InputError for a
cluster that cannot be relaxed (particles at one place, more than kelvix holds).)doc");

    m.def("kelvix_program", &cl::kelvixProgram, "kelvix_program() -> str\n\nThe kelvix relax() runs ('' when none is found).");

    // --- analysis ---
    py::class_<cl::Analysis>(m, "Analysis", "What clustertool info prints of a cluster, and each particle's class and shell.")
        .def_readonly("n", &cl::Analysis::n)
        .def_readonly("energy", &cl::Analysis::energy, "The viewer's energy (inf: particles at one place).")
        .def_readonly("gradient_norm", &cl::Analysis::gradientNorm, "The largest per-particle gradient norm.")
        .def_readonly("type", &cl::Analysis::type, "The structure type T.")
        .def_readonly("label", &cl::Analysis::label, "IC, IR, FU, FR, CB or empty.")
        .def_property_readonly("classes", [](const cl::Analysis& a) { return std::vector<int>(a.classes.begin(), a.classes.end()); },
                               "The particles in each local-structure class 0..6.")
        .def_readonly("shell_max", &cl::Analysis::shellMax, "The last shell.")
        .def_readonly("per_shell", &cl::Analysis::perShell, "The particles per shell, 0 (the core) first.")
        .def_readonly("unshelled", &cl::Analysis::unshelled, "The particles in no shell.")
        .def_property_readonly("particle_class", [](const cl::Analysis& a) {
            // Makes a new numpy array at each access, so changing it does not change the analysis;
            // a caller who loops over it should keep it in a variable.
            py::array_t<int> r(static_cast<py::ssize_t>(a.particleClass.size()));
            std::copy(a.particleClass.begin(), a.particleClass.end(), r.mutable_data());
            return r;
        }, "Each particle's class (-1: none).")
        .def_property_readonly("particle_shell", [](const cl::Analysis& a) {
            py::array_t<int> r(static_cast<py::ssize_t>(a.particleShell.size()));
            std::copy(a.particleShell.begin(), a.particleShell.end(), r.mutable_data());
            return r;
        }, "Each particle's shell (0 the core, 99: none).")
        .def("__repr__", [](const cl::Analysis& a) {
            return "<clusterlab.Analysis N=" + std::to_string(a.n) + " E=" + py::repr(py::float_(a.energy)).cast<std::string>() +
                   " T=" + std::to_string(a.type) + (a.label.empty() ? "" : " " + a.label) + ">";
        });

    m.def("analyse", [](const PyCluster& b) {
        checkFinite(b.c);
        // Released until the function returns, so everything that may raise a Python error comes
        // before this line. pybind11 converts the result after the lock has been taken back.
        py::gil_scoped_release unlocked;
        return cl::analyse(b.c);
    }, py::arg("cluster"), R"doc(analyse(cluster) -> Analysis

The cluster loaded as the viewer loads a file and what clustertool info prints of it:
n, energy, gradient_norm, structure type and label, the particles in each class
0..6 (classes), the shells (shell_max, per_shell, unshelled), and each particle's
class and shell.)doc");

    // The site is built by pointsArray as one row of shape (1, 3) and then reshaped to (3,), so
    // that site[0] is the x coordinate and not a row.
    py::class_<cl::GrowthSite>(m, "GrowthSite", "The best place for one more particle and its energy there.")
        .def_property_readonly("site", [](const cl::GrowthSite& g) { return pointsArray({g.site.x, g.site.y, g.site.z}).attr("reshape")(3); },
                               "The place, in the cluster's unit.")
        .def_readonly("energy", &cl::GrowthSite::energy, "The energy one more particle would have there.");

    m.def("growth_site", [](const PyCluster& b) { checkFinite(b.c); return cl::bestGrowthSite(b.c); }, py::arg("cluster"),
          "growth_site(cluster) -> GrowthSite\n\nThe lowest-energy place for one more particle (the search's growth site).");
    m.def("growth_site_probe_energy", [](const PyCluster& b) { checkFinite(b.c); return cl::growthSiteProbeEnergy(b.c); },
          py::arg("cluster"), "growth_site_probe_energy(cluster) -> float\n\nThe viewer's growth-site probe search: the lowest probe energy over its site map.");

    py::class_<cl::Comparison>(m, "Comparison", "The particle-by-particle comparison of two clusters.")
        .def_readonly("unpaired_a", &cl::Comparison::unpairedA)
        .def_readonly("unpaired_b", &cl::Comparison::unpairedB)
        .def_readonly("unpaired", &cl::Comparison::unpaired, "Both together.")
        .def_readonly("largest_nearest", &cl::Comparison::largestNearest, "The largest nearest distance.");
    m.def("compare", [](const PyCluster& a, const PyCluster& b, double tolerance) {
        // Both clusters are checked before the comparison, since a distance to a NaN coordinate
        // compares false with every tolerance.
        checkFinite(a.c);
        checkFinite(b.c);
        return cl::compare(a.c, b.c, tolerance);
    }, py::arg("a"), py::arg("b"), py::arg("tolerance") = 0.33, R"doc(compare(a, b, tolerance=0.33) -> Comparison

The viewer's comparison (key M, printing its console lines): each particle of b takes
the first free particle of a closer than tolerance (in our unit); the particles of
each left without a partner and the largest nearest distance.)doc");

    // --- records ---
    py::class_<cl::RecordResult>(m, "RecordResult", "What Table.record did.")
        .def_readonly("recorded", &cl::RecordResult::recorded, "The table line and the record file were written.")
        .def_readonly("energy", &cl::RecordResult::energy, "The viewer's energy of the cluster as recorded.")
        .def_readonly("previous", &cl::RecordResult::previous, "The table's entry as re-read under the lock (0: none).")
        .def_readonly("record_file", &cl::RecordResult::recordFile)
        .def_readonly("note", &cl::RecordResult::note, "One more line to show, or empty.")
        .def("__bool__", [](const cl::RecordResult& r) { return r.recorded; });

    py::class_<cl::Table>(m, "Table", R"doc(Table(path="TabPot.dat"): a best-energy table and its record files.

The table holds the best energy of every size 1..1612; the record file of a size,
da%03d.000, lies beside it. Every write goes through the one record service under
the folder lock, so the viewer and a running search may share the folder.
MissingFileError for a table that is not there (Table.create makes one).)doc")
        .def(py::init([](const py::object& path) {
                 const std::string p = pathOf(path);
                 // The path serves twice: to open the table and, if that fails, to tell a table
                 // that is not there from one that is bad.
                 return reading(p, [&] { return cl::Table(p); });
             }),
             py::arg("path") = "TabPot.dat")
        .def_static("create", [](const py::object& path) {
            const std::string p = pathOf(path);
            // Uses writing and not reading, so a failure here, such as a folder that cannot be
            // written to, is a WriteError.
            return writing([&] { return cl::Table::create(p); });
        }, py::arg("path") = "TabPot.dat", "Writes a new empty table (never over an existing file) and opens it.")
        .def_property_readonly("path", &cl::Table::path)
        .def_property_readonly("folder", &cl::Table::folder)
        .def("entries", [](const cl::Table& t) { return reading(t.path(), [&] { return valuesArray(t.entries()); }); },
             "Every entry, read once under the folder lock (index = size; 0 or more: none).")
        .def("best", [](const cl::Table& t, int n) { return reading(t.path(), [&] { return t.best(n); }); }, py::arg("n"),
             "The best energy of size n (0 when it has no record).")
        .def("record_file", &cl::Table::recordFile, py::arg("n"), "The path of the record file of size n.")
        .def("record_cluster", [](const cl::Table& t, int n) {
            // The record file's own path goes to reading, not the table's. The table exists in
            // this case, and testing it would report a missing record file as bad input.
            const std::string p = t.recordFile(n);
            return reading(p, [&] { return wrap(t.recordCluster(n)); });
        }, py::arg("n"), "The record file of size n, read.")
        .def("record", [](const cl::Table& t, const PyCluster& b) {
            checkFinite(b.c);
            // Tested outside writing so that an empty cluster is an InputError; past this point a
            // library error counts as a WriteError.
            if (b.c.positions.empty()) raise(inputErrorType, nameOf(b.c) + ": no particles");
            return writing([&] {
                // Recording may have to wait for files and for the folder lock, so other Python
                // threads are allowed to run meanwhile.
                py::gil_scoped_release unlocked;
                return t.record(b.c);
            });
        }, py::arg("cluster"), R"doc(record(cluster) -> RecordResult

Records the cluster as the best of its size when its energy (the viewer's, of the
cluster loaded as the viewer loads it) beats the table's entry, as clustertool relax
--table does: the table line and da%03d.000 under the folder lock. WriteError when
the lock or a file cannot be written.)doc")
        .def("overview", [](const cl::Table& t, const py::object& reference, int threads) {
            const std::string ref = optionalPath(reference).value_or("");
            std::vector<cl::OverviewRow> rows;
            {
                py::gil_scoped_release unlocked;
                try {
                    rows = t.overview(ref, threads);
                } catch (const cl::Error& e) {
                    // This handler runs while the guard of the enclosing block still has the
                    // interpreter's lock released, so it is taken back before raise is called.
                    py::gil_scoped_acquire locked;
                    // When a reference list was given, its path decides between missing and bad;
                    // otherwise the table's path does.
                    raise(exists(ref.empty() ? t.path() : ref) ? inputErrorType : missingFileType, e.what());
                }
            }
            py::list r;
            // Whether a reference was given holds for the whole list, so all the rows have the
            // same keys.
            for (const cl::OverviewRow& row : rows) r.append(rowDict(row, !ref.empty()));
            return r;
        }, py::arg("reference") = py::none(), py::arg("threads") = 0, R"doc(overview(reference=None) -> list of dict

The rows of clustertool records, one dict per size with a record, rising (for
pandas.DataFrame): n, energy, energy_per_particle, record_file, check ("ok",
"missing", "unreadable", "wrong size", "differs"), file_energy, type, label,
breaks_pair_rule and from_above; with a reference list (a file of "size energy"
lines) also reference and verdict ("at", "above", "below").)doc")
        .def("plot", [](const cl::Table& t, const py::object& path, int width, int height, const py::object& reference) {
            const std::string p = pathOf(path), ref = optionalPath(reference).value_or("");
            // The plot's output and the reading of the reference both happen in this one call, so
            // an error of either kind comes out as a WriteError.
            writing([&] {
                py::gil_scoped_release unlocked;
                t.writePlots(p, width, height, ref);
            });
        }, py::arg("path"), py::arg("width") = 1000, py::arg("height") = 900, py::arg("reference") = py::none(),
           R"doc(plot(path, width=1000, height=900, reference=None)

The plots of clustertool records --plot: the energy less the smooth fit and the second
difference, marked by structure type, into path (.png, .svg or .pdf), written
atomically.)doc")
        .def("overview_text", [](const cl::Table& t, const std::string& form, const py::object& reference) {
            const std::string ref = optionalPath(reference).value_or("");
            // ref is already a C++ string here, so no Python object is used until the text has
            // been returned. A library error goes to the module's translator.
            py::gil_scoped_release unlocked;
            return t.overviewText(form, ref);
        }, py::arg("form") = "text", py::arg("reference") = py::none(),
           "overview_text(form='text', reference=None) -> str\n\nThe overview as clustertool records prints it: text, csv or json.")
        .def("__repr__", [](const cl::Table& t) { return "<clusterlab.Table " + t.path() + ">"; });

    // --- the search ---
    py::class_<cl::StopToken>(m, "StopToken", R"doc(A stop token: give it to search(stop=...) and call request_stop() (from
another thread, or a callback) to end the search cleanly, every record kept.)doc")
        .def(py::init<>())
        .def("request_stop", &cl::StopToken::requestStop, "Asks the work holding this token to stop.")
        .def_property_readonly("stop_requested", &cl::StopToken::stopRequested);

    // Registering the type is what lets hand pass a Best to a Python callback. The fields are
    // read-only, and the callback gets a copy of its own that it may keep.
    py::class_<Best>(m, "Best", "A new best of a search, as on_best gets it.")
        .def_readonly("n", &Best::n)
        .def_readonly("energy", &Best::energy)
        .def_readonly("previous", &Best::previous, "The table's entry before (0: none).")
        .def_readonly("steps", &Best::steps, "The size's steps when it was found (-1: the table pass).")
        .def_readonly("seconds", &Best::seconds)
        .def_readonly("source", &Best::source, "search, neighbour up or neighbour down.")
        .def("__repr__", [](const Best& b) {
            return "<clusterlab.Best n=" + std::to_string(b.n) + " energy=" + py::repr(py::float_(b.energy)).cast<std::string>() +
                   " " + b.source + ">";
        });

    py::class_<cl::SizeSummary>(m, "SizeSummary", "One size of a search's summary.")
        .def_readonly("n", &cl::SizeSummary::n)
        .def_property_readonly("best", [](const cl::SizeSummary& s) -> py::object {
            // A bound cluster has a negative energy, so 0 or more stands for "nothing found" and
            // becomes None. The table's entry below is treated in the same way.
            return s.best < 0.0 ? py::object(py::float_(s.best)) : py::object(py::none());
        }, "The lowest energy found (None: none).")
        .def_property_readonly("table", [](const cl::SizeSummary& s) -> py::object {
            return s.table < 0.0 ? py::object(py::float_(s.table)) : py::object(py::none());
        }, "The table's entry at the end (None: none).")
        .def_property_readonly("result", [](const cl::SizeSummary& s) { return std::string(cl::sizeResultWord(s.result)); },
                               "recorded, kept, failed or skipped.")
        .def_readonly("steps", &cl::SizeSummary::steps)
        .def_readonly("quenches", &cl::SizeSummary::quenches)
        .def_readonly("seconds", &cl::SizeSummary::seconds)
        .def_readonly("rounds", &cl::SizeSummary::rounds, "With campaign: the rounds the size was searched in.")
        .def("__str__", [](const cl::SizeSummary& s) { return cl::summaryLine(s); })
        .def("__repr__", [](const cl::SizeSummary& s) {
            return "<clusterlab.SizeSummary n=" + std::to_string(s.n) + " " + cl::sizeResultWord(s.result) + ">";
        });

    py::class_<cl::SearchResult>(m, "SearchResult", "What search() gives: the summary of every size asked for.")
        .def_readonly("status", &cl::SearchResult::status, "The exit status the command would give (0, 1).")
        .def_readonly("sizes", &cl::SearchResult::sizes)
        .def_readonly("problems", &cl::SearchResult::problems, "The lines the command would print on standard error.")
        .def("__len__", [](const cl::SearchResult& r) { return r.sizes.size(); })
        .def("__getitem__", [](const cl::SearchResult& r, py::ssize_t i) {
            const auto n = static_cast<py::ssize_t>(r.sizes.size());
            // Negative indices count from the end, as in a Python list: with 3 sizes, -1 becomes
            // 2, while -4 becomes -1 and is refused, and so is 3.
            if (i < 0) i += n;
            // It has to be an IndexError, the exception by which Python's sequence protocol
            // recognises the end.
            if (i < 0 || i >= n) throw py::index_error("size index out of range");
            return r.sizes[static_cast<std::size_t>(i)];
        })
        .def("__iter__", [](const cl::SearchResult& r) { return py::iter(py::cast(r.sizes)); })
        .def("__str__", [](const cl::SearchResult& r) {
            std::string s = cl::summaryHeader();
            // The header and the lines may or may not end in a line break of their own, so one is
            // added only where it is lacking. The test for an empty header is needed because
            // back() is undefined on an empty string.
            if (!s.empty() && s.back() != '\n') s += '\n';
            for (const cl::SizeSummary& z : r.sizes) {
                s += cl::summaryLine(z);
                if (s.back() != '\n') s += '\n';
            }
            return s;
        });

    // The py::arg names are matched to runSearch's parameters by position alone, so the two lists
    // must keep the same order. The arguments after py::kw_only, from stop on, have to be named by
    // the caller, which leaves room to add more without breaking positional calls.
    m.def("search", &runSearch, py::arg("sizes"), py::arg("time") = py::none(), py::arg("steps") = py::none(),
          py::arg("target") = py::none(), py::arg("walkers") = py::none(), py::arg("seed") = py::none(),
          py::arg("unbiased") = false, py::arg("table") = "TabPot.dat", py::arg("on_best") = py::none(),
          py::arg("log") = py::none(), py::arg("keep") = py::none(), py::kw_only(), py::arg("stop") = py::none(),
          py::arg("plain") = false, py::arg("temperature") = 0.8, py::arg("step") = 0.4, py::arg("start") = py::none(),
          py::arg("reference") = py::none(), py::arg("table_pass") = true, py::arg("table_pass_only") = false,
          py::arg("campaign") = false, kSearchDoc);

    // --- pictures ---
    const char* renderDoc = R"doc(render(cluster, path, width=600, height=600, mode=1, labels=False, fit=False,
       shaded=False, rotate=None, radius=0.0, background="white", antialias=1,
       label_scale=None, projection="perspective", colour="shell", outline=False)

Draws the cluster as clustertool render does, into path: a PNG picture (the
viewer's first frame, drawn off-screen) or an SVG or PDF figure (depth-ordered
shaded discs and bonds), by its extension. The options are the command's, off by
default: mode 0 wire, 1 solid, 2 small spheres, 3 no particles; labels the particle
numbers; fit fills about 80 % of the picture; shaded lights the spheres; rotate
(AX, AY, AZ) degrees about x, y and z first; radius every particle a sphere of it;
background white, black or transparent; antialias N x N pixels into one (1..8);
label_scale 1..16 or "auto"; projection perspective (the window's camera) or
orthographic; colour shell (the window's shell colours), class (by local structure)
or one colour (a name: black, grey, white, red, green, blue, yellow, orange, purple,
cyan, magenta; or #rrggbb); outline a thin dark line around every solid sphere.
Written atomically.)doc";
    m.def("render", [](const PyCluster& b, const py::object& path, int width, int height, int mode, bool labels, bool fit,
                       bool shaded, const py::object& rotate, double radius, const std::string& background, int antialias,
                       const py::object& labelScale, const std::string& projection, const std::string& colour,
                       bool outline) {
        checkFinite(b.c);
        // The options are built in full before the drawing starts, so a bad word or number is
        // raised while the interpreter's lock is held and no output has been begun.
        const cl::PictureOptions p = pictureOptions(width, height, mode, labels, fit, shaded, rotate, radius, background,
                                                    antialias, labelScale, projection, colour, outline);
        const std::string out = pathOf(path);
        // The try encloses the guard, so the interpreter's lock is back when the handler runs and
        // raise can be called directly. A library error from drawing or from writing the file is
        // an InputError here.
        try {
            py::gil_scoped_release unlocked;
            cl::renderPicture(b.c, out, p);
        } catch (const cl::Error& e) {
            raise(inputErrorType, e.what());
        }
    }, py::arg("cluster"), py::arg("path"), py::arg("width") = 600, py::arg("height") = 600, py::arg("mode") = 1,
       py::arg("labels") = false, py::arg("fit") = false, py::arg("shaded") = false, py::arg("rotate") = py::none(),
       py::arg("radius") = 0.0, py::arg("background") = "white", py::arg("antialias") = 1, py::arg("label_scale") = py::none(),
       py::arg("projection") = "perspective", py::arg("colour") = "shell", py::arg("outline") = false, renderDoc);

    m.def("png_bytes", [](const PyCluster& b, int width, int height, int mode, bool labels, bool fit, bool shaded,
                          const py::object& rotate, double radius, const std::string& background, int antialias,
                          const py::object& labelScale, const std::string& projection, const std::string& colour,
                          bool outline) {
        // Goes through the same pictureOptions as render, so both accept the same values and give
        // the same messages. pngBytes does the check for finite coordinates itself, which is why
        // there is none here.
        return pngBytes(b.c, pictureOptions(width, height, mode, labels, fit, shaded, rotate, radius, background, antialias,
                                            labelScale, projection, colour, outline));
    }, py::arg("cluster"), py::arg("width") = 600, py::arg("height") = 600, py::arg("mode") = 1, py::arg("labels") = false,
       py::arg("fit") = false, py::arg("shaded") = false, py::arg("rotate") = py::none(), py::arg("radius") = 0.0,
       py::arg("background") = "white", py::arg("antialias") = 1, py::arg("label_scale") = py::none(),
       py::arg("projection") = "perspective", py::arg("colour") = "shell", py::arg("outline") = false,
       "png_bytes(cluster, ...) -> bytes\n\nThe PNG picture render() would write, as bytes (the same options).");
}
