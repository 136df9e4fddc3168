// Prints the reference FSRS-6 numbers our adaptive schedule is checked
// against: for each sequence of reviews, the stability, difficulty and
// interval after every review. See README.md for how it is run.
//
// The scheduler is FSRS-6 with its default weights, whole calendar days,
// no fuzz, the short-term rule for same-day reviews and no learning steps.
// The default preset's monotonic-interval policy (Hard < Good < Easy when
// all four are previewed) is left out: our interval comes from the
// stability alone.
import { dateChrono, defineScheduler } from 'ts-fsrs'
import {
  schedulerDesiredRetentionMiddleware,
  schedulerLearningStepsMiddleware,
  schedulerMaximumIntervalMiddleware,
  schedulerScheduledDaysMiddleware,
} from 'ts-fsrs/middlewares'
import { FSRS6Model, FSRS6_DEFAULT_WEIGHTS } from 'ts-fsrs/models/fsrs-6'

const definition = defineScheduler({ model: FSRS6Model, chrono: dateChrono }).use(
  schedulerDesiredRetentionMiddleware,
  schedulerScheduledDaysMiddleware,
  schedulerLearningStepsMiddleware,
  schedulerMaximumIntervalMiddleware,
)

const schedulerFor = (targetRecall) =>
  definition.create({
    config: {
      weights: [...FSRS6_DEFAULT_WEIGHTS],
      fractionalDays: false,
      enableShortTerm: true,
      numRelearningSteps: 0,
      desiredRetention: targetRecall,
      learningSteps: [],
      relearningSteps: [],
      maximumInterval: 36500,
    },
  })

// Each review: "<days after the one before> <A|H|G|E>[@HH:MM]" (09:00 unless
// given); the first review's days count from 2024-01-01.
const sequences = [
  ['good-streak', 0.9, '0 G, 2 G, 5 G, 11 G, 25 G, 60 G, 150 G, 400 G'],
  ['again-first', 0.9, '0 A, 1 G, 2 G, 4 G'],
  ['hard-first', 0.9, '0 H, 1 H, 3 G, 7 G'],
  ['easy-streak', 0.9, '0 E, 8 E, 30 E, 120 E'],
  ['lapse-after-a-month', 0.9, '0 G, 2 G, 10 G, 30 A, 1 G, 3 G'],
  ['same-day-good', 0.9, '0 G@08:00, 0 G@12:00, 0 G@20:00, 2 G'],
  ['same-day-again', 0.9, '0 G, 2 G@10:00, 0 A@18:00, 1 G'],
  ['same-day-hard', 0.9, '0 G, 0 H@15:00, 1 H'],
  ['same-day-easy', 0.9, '0 H, 0 E@21:00, 5 G'],
  ['overdue', 0.9, '0 G, 100 G, 365 G'],
  ['years-away', 0.9, '0 G, 2 G, 1000 G, 3000 A, 1 G'],
  ['early-reviews', 0.9, '0 G, 10 G, 1 G, 1 G'],
  ['alternating', 0.9, '0 G, 3 A, 3 G, 3 A, 3 G, 3 A'],
  ['all-again', 0.9, '0 A, 1 A, 1 A, 1 A, 2 A'],
  ['all-hard', 0.9, '0 H, 1 H, 2 H, 4 H, 8 H, 16 H'],
  ['mixed', 0.9, '0 G, 3 H, 5 G, 2 A, 1 E, 14 G'],
  ['across-midnight', 0.9, '0 G@23:50, 1 G@00:10, 0 G@23:59, 1 H@00:01'],
  ['easy-after-lapses', 0.9, '0 A, 1 A, 2 E, 10 E, 60 G'],
  ['hard-after-long-gap', 0.9, '0 G, 2 G, 60 H'],
  ['again-after-easy', 0.9, '0 E, 1 A, 1 G'],
  ['up-to-the-cap', 0.9, '0 E, 30 E, 200 E, 1000 E, 3000 E, 9000 E, 20000 E'],
  ['hard-item', 0.9, '0 A, 1 H, 1 A, 1 H, 2 H, 3 G, 10 G'],
  ['lapse-then-same-day', 0.9, '0 G, 5 A@07:00, 0 A@13:00, 0 G@19:00, 1 G'],
  ['first-day-relearning', 0.9, '0 G@06:00, 0 A@09:00, 0 A@12:00, 1 G'],
  ['weak-item-long-gap', 0.9, '0 H, 200 A, 1 H'],
  ['daily-good', 0.9, '0 G, 1 G, 1 G, 1 G, 1 G'],
  ['same-day-again-after-easy', 0.9, '0 E, 0 A@17:00, 3 G'],
  ['relearn-a-known-item', 0.9, '0 G, 3 G, 9 A, 1 A, 1 G, 5 G, 20 G'],
  ['on-time-good', 0.9, '0 G, 2 G, 11 G, 43 G, 150 G'],
  ['late-again', 0.9, '0 G, 2 G, 11 G, 500 A, 2 G'],
  ['low-target-streak', 0.8, '0 G, 3 G, 10 G, 40 G, 150 G'],
  ['low-target-cap', 0.8, '0 E, 30 E, 200 E, 1000 E, 3000 E, 9000 E'],
  ['low-target-mixed', 0.8, '0 H, 2 G, 0 A@18:00, 4 E, 30 G'],
  ['high-target-streak', 0.97, '0 G, 1 G, 2 G, 5 G, 12 G'],
  ['high-target-lapses', 0.97, '0 G, 1 A, 1 G, 3 A, 1 H, 2 G'],
  ['high-target-easy', 0.97, '0 E, 4 E, 15 E, 0 H@20:00'],
]

const ratings = { A: 1, H: 2, G: 3, E: 4 }
const dayMs = 86400000

console.log('sequence,targetRecall,at,rating,stability,difficulty,interval')
for (const [name, targetRecall, text] of sequences) {
  const scheduler = schedulerFor(targetRecall)
  let day = Date.UTC(2024, 0, 1)
  let card = scheduler.newCard({ now: new Date(day) })
  for (const review of text.split(',').map((part) => part.trim())) {
    const [, days, letter, time = '09:00'] = review.match(/^(\d+) ([AHGE])(?:@(\d\d:\d\d))?$/)
    day += Number(days) * dayMs
    const [hours, minutes] = time.split(':').map(Number)
    const now = new Date(day + (hours * 60 + minutes) * 60000)
    card = scheduler.review({ card, grade: ratings[letter], now }).card
    console.log([name, targetRecall, now.toISOString(), ratings[letter], card.stability.toFixed(8),
                 card.difficulty.toFixed(8), card.scheduledDays].join(','))
  }
}
