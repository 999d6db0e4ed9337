// What the runner's loop and timed batches pay the window manager and the
// clock: an empty queue look, a key-state read, a counter read.
#include <windows.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const bool headless = [] {
    setenv("W32_PRESENTER", "headless", 1);
    return true;
}();

void BM_PeekMessageEmpty(benchmark::State& state)
{
    MSG msg;
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}
BENCHMARK(BM_PeekMessageEmpty);

void BM_PostAndTake(benchmark::State& state)
{
    MSG msg;
    for (auto _ : state) {
        PostMessageA(nullptr, WM_USER, 0, 0);
        benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    }
}
BENCHMARK(BM_PostAndTake);

void BM_GetAsyncKeyState(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetAsyncKeyState(VK_ESCAPE));
}
BENCHMARK(BM_GetAsyncKeyState);

void BM_QueryPerformanceCounter(benchmark::State& state)
{
    LARGE_INTEGER count;
    for (auto _ : state) {
        QueryPerformanceCounter(&count);
        benchmark::DoNotOptimize(count.QuadPart);
    }
}
BENCHMARK(BM_QueryPerformanceCounter);

void BM_OwnDCGetRelease(benchmark::State& state)
{
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BenchOwnDC";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "BenchOwnDC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        HDC dc = GetDC(w);
        benchmark::DoNotOptimize(dc);
        ReleaseDC(w, dc);
    }
    DestroyWindow(w);
}
BENCHMARK(BM_OwnDCGetRelease);

}  // namespace
