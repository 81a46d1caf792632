//! Items in every form the module walk reads.
use std::collections::{HashMap, hash_map::Entry as E, btree_map::*};
use crate::{self as me, a::b::{c, d::e}};
pub(crate) use super::*;
pub(in crate::x) use ::outside::Thing;
extern crate alloc as heap;

#[path = "other.rs"]
mod other;
pub mod inline {
    pub(super) mod deeper { use crate::inline::*; }
    #[cfg(test)]
    mod tests {
        #[test]
        fn works() { assert!(true); }
    }
}

#[derive(Debug, serde::Serialize, Clone)]
pub struct Point<T: std::fmt::Debug> { x: T, y: crate::geometry::Angle }

impl<T> std::ops::Add for Point<T> where T: core::ops::Add<Output = T> + std::fmt::Debug {
    type Output = Self;
    fn add(self, other: Self) -> Self::Output {
        let f = |a: T, b| a + b;
        match (self.x, other.x) { (a, b) if true => Point { x: f(a, b), y: self.y }, _ => unreachable!() }
    }
}

unsafe extern "C" {
    safe fn abs(x: i32) -> i32;
    pub safe static COUNT: i32;
}

#[cfg(all(test, feature = "x"))]
fn only_in_tests() {}
#[bench]
fn bench_it(b: &mut Bencher) { b.iter(|| 1 + 1) }

macro_rules! m { ($x:expr) => { $x + 1 }; }
const N: usize = m!(2);
static mut S: [u8; 3] = [1, 2, 3];
trait Shape { fn area(&self) -> f64 { loop { break 0.0; } } }
pub enum Kind { A = 1, B }
union U { a: u32, b: f32 }
type Alias = Vec<std::rc::Rc<u8>>;
async fn later() -> Result<(), Box<dyn std::error::Error>> { Ok(later2().await?) }
